#pragma once
// Start-up removal of what an earlier self-update left: the ".old" copy of the executable and
// every file in the staging folder "update". Never fails; logs under "ostrel_lib::updater".

namespace ostrel {

void cleanup_update_leftovers();

}  // namespace ostrel
