/*
 * Looks up argument keys for Args. lookup finds a key in the argument object, require turns a
 * missing key into an ArgumentError, and frame builds the message every failure carries.
 */
#include "dispatch/args.hpp"

namespace ostrel {

std::string Args::frame(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(cmd_) +
         "`: " + std::string(reason);
}

const nlohmann::json* Args::lookup(std::string_view key) const {
  if (!args_.is_object()) {
    // A null argument set counts as an empty object, so every key reads as absent; any other
    // non-object value throws at once.
    if (args_.is_null()) return nullptr;
    throw ArgumentError(frame(key, "command " + std::string(cmd_) + " expected a value for key " +
                                       std::string(key) +
                                       " but the IPC call used a bytes payload"));
  }
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

// Absent keys and keys whose value is explicit null differ here: only absence fails, while null is
// passed on.
const nlohmann::json& Args::require(std::string_view key) const {
  const nlohmann::json* v = lookup(key);
  if (!v) {
    throw ArgumentError(
        frame(key, "command " + std::string(cmd_) + " missing required key " + std::string(key)));
  }
  return *v;
}

nlohmann::json Args::any(std::string_view key) const {
  return require(key);
}

}  // namespace ostrel
