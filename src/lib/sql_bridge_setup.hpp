#pragma once

#include "lib/app_state.hpp"

namespace ostrel {

// Gives the state its SQL bridge, with the store's migrations registered for `db_url` alone.
void install_sql_bridge(AppState& state);

}  // namespace ostrel
