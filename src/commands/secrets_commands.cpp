/*
 * Registers the three secrets commands as at_once handlers. Each reads its key, and for a save
 * also the value, then runs the matching credentials function against the state's store through
 * with_store.
 */
#include "commands/secrets_commands.hpp"

#include "credentials/secrets.hpp"
#include "lib/app_state.hpp"

namespace ostrel::commands {

namespace {

using credentials::SecretStore;

// The state's credential store; a state without one (a tool that set up none) answers as a
// store that cannot be reached.
template <class Fn>
CommandOutcome with_store(CommandCall& call, Fn op) {
  if (!call.state.secrets) {
    auto f = credentials::no_storage_access("no credential store is set up");
    // With no store set up, the answer is an AppError::config text carrying the "keyring new" step
    // prefix and the same no-access wording a backend failure would use.
    return CommandOutcome::failure(AppError::config("keyring new: " + f.description).text());
  }
  return op(*call.state.secrets);
}

}  // namespace

void add_secrets_commands(CommandTable& table) {
  table.push_back(at_once("secrets_save", [](CommandCall& call) {
    auto args = call.arg();
    auto key = args.text("key");
    auto value = args.text("value");
    return with_store(call, [&](SecretStore& store) {
      return to_outcome(credentials::secrets_save(store, key, value));
    });
  }));
  table.push_back(at_once("secrets_load", [](CommandCall& call) {
    auto key = call.arg().text("key");
    return with_store(call, [&](SecretStore& store) {
      auto secret = credentials::secrets_load(store, key);
      if (!secret) return CommandOutcome::failure(secret.error().text());
      // A loaded secret answers as a JSON string. When neither the current nor the former service
      // holds one, the answer is JSON null, not a failure.
      return CommandOutcome::success(*secret ? nlohmann::json(**secret) : nlohmann::json());
    });
  }));
  table.push_back(at_once("secrets_delete", [](CommandCall& call) {
    auto key = call.arg().text("key");
    return with_store(call, [&](SecretStore& store) {
      return to_outcome(credentials::secrets_delete(store, key));
    });
  }));
}

}  // namespace ostrel::commands
