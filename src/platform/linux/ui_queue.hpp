#pragma once
// The one way from core threads to the GTK thread: closures run on the main context in the
// order they were posted.

#include "lib/app_state.hpp"

namespace ostrel::platform {

void post_to_main(UiTask task);

}  // namespace ostrel::platform
