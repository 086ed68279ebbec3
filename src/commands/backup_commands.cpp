/*
 * Registers the four backup commands. Each one reads its named text arguments and passes them to
 * the backup layer, so a failure reaches the caller with the backup layer's own text and no added
 * prefix.
 */
#include "commands/backup_commands.hpp"

#include "backup/backup_files.hpp"
#include "backup/seal.hpp"

namespace ostrel::commands {

void add_backup_commands(CommandTable& table) {
  table.push_back(at_once("backup_seal", [](CommandCall& call) {
    auto args = call.arg();
    auto password = args.text("password");
    auto plaintext = args.text("plaintext");
    return to_outcome(backup::backup_seal(password, plaintext));
  }));
  table.push_back(at_once("backup_unseal", [](CommandCall& call) {
    auto args = call.arg();
    auto password = args.text("password");
    auto blob = args.text("blob");
    return to_outcome(backup::backup_unseal(password, blob));
  }));
  table.push_back(at_once("backup_write_file", [](CommandCall& call) {
    auto args = call.arg();
    auto path = args.text("path");
    auto contents = args.text("contents");
    auto written = backup::backup_write_file(path, contents);
    // This result carries Unit, so it is turned into an empty success by hand; on failure the
    // error text is passed on as it is.
    if (!written) return CommandOutcome::failure(std::move(written).error());
    return CommandOutcome::success();
  }));
  table.push_back(at_once("backup_read_file", [](CommandCall& call) {
    auto path = call.arg().text("path");
    return to_outcome(backup::backup_read_file(path));
  }));
}

}  // namespace ostrel::commands
