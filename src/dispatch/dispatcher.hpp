#pragma once
// The core's single entry for command calls from the page or the developer tool.

#include <functional>

#include "dispatch/command.hpp"

namespace ostrel {

using Responder = std::function<void(CommandOutcome)>;

// Runs the named command: at once on this thread, or as a task on the runtime whose answer is
// posted back to the UI thread. Returns false, answering nothing, when no command has the name.
bool dispatch(const CommandTable& table, CommandCall call, Responder respond);

std::string not_found_text(std::string_view name);

}  // namespace ostrel
