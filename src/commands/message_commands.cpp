#include "commands/message_commands.hpp"

#include "http/one_click.hpp"
#include "http/run_blocking.hpp"
#include "imap/config.hpp"
#include "imap/pool.hpp"
#include "lib/file_bytes.hpp"
#include "parser/message_view.hpp"

namespace ostrel::commands {

namespace asio = boost::asio;

namespace {

asio::awaitable<CommandOutcome> imap_fetch_message_body(CommandCall& call) {
  auto args = call.arg();
  imap::ImapConfig config = imap::imap_config_arg(args);
  std::string folder = args.text("folder");
  std::uint32_t uid = args.u32("uid");
  auto raw = co_await imap::pooled_fetch_raw(std::move(config), std::move(folder), uid);
  if (!raw) co_return to_outcome(Status(std::move(raw).error()));
  auto view = parser::message_body_json(std::move(raw).value(), uid);
  if (!view) co_return to_outcome(Status(std::move(view).error()));
  co_return CommandOutcome::success(std::move(view).value());
}

asio::awaitable<CommandOutcome> imap_save_raw_message(CommandCall& call) {
  auto args = call.arg();
  imap::ImapConfig config = imap::imap_config_arg(args);
  std::string folder = args.text("folder");
  std::uint32_t uid = args.u32("uid");
  std::string dest = args.text("destPath");
  auto raw = co_await imap::pooled_fetch_raw(std::move(config), std::move(folder), uid);
  if (!raw) co_return to_outcome(Status(std::move(raw).error()));
  co_return to_outcome(write_file_bytes(dest, *raw));
}

asio::awaitable<CommandOutcome> imap_save_attachment(CommandCall& call) {
  auto args = call.arg();
  imap::ImapConfig config = imap::imap_config_arg(args);
  std::string folder = args.text("folder");
  std::uint32_t uid = args.u32("uid");
  std::uint32_t index = args.u32("index");
  std::string dest = args.text("destPath");
  auto raw = co_await imap::pooled_fetch_raw(std::move(config), std::move(folder), uid);
  if (!raw) co_return to_outcome(Status(std::move(raw).error()));
  auto contents = parser::attachment_bytes(std::move(raw).value(), index);
  if (!contents) co_return to_outcome(Status(std::move(contents).error()));
  co_return to_outcome(write_file_bytes(dest, *contents));
}

asio::awaitable<CommandOutcome> imap_import_eml(CommandCall& call) {
  auto args = call.arg();
  imap::ImapConfig config = imap::imap_config_arg(args);
  std::string folder = args.text("folder");
  std::string path = args.text("filePath");
  auto bytes = read_file_bytes(path);
  if (!bytes) co_return to_outcome(Status(std::move(bytes).error()));
  co_return to_outcome(co_await imap::pooled_append(std::move(config), std::move(folder),
                                                    std::move(bytes).value(), {}));
}

asio::awaitable<CommandOutcome> unsubscribe_one_click(CommandCall& call) {
  std::string url = call.arg().text("url");
  auto request = [url] { return http::unsubscribe_one_click(url); };
  Status done = co_await http::run_blocking(std::move(request));
  co_return to_outcome(done);
}

}  // namespace

void add_message_commands(CommandTable& table) {
  table.push_back(as_task("imap_fetch_message_body", imap_fetch_message_body));
  table.push_back(as_task("imap_save_raw_message", imap_save_raw_message));
  table.push_back(as_task("imap_save_attachment", imap_save_attachment));
  table.push_back(as_task("imap_import_eml", imap_import_eml));
  table.push_back(as_task("unsubscribe_one_click", unsubscribe_one_click));
}

}  // namespace ostrel::commands
