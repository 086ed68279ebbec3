/*
 * Creates the shared SQL bridge and registers the embedded store migrations under the state's
 * db_url, which must already be set.
 */
#include "lib/sql_bridge_setup.hpp"

#include "store/sql_bridge.hpp"

namespace ostrel {

void install_sql_bridge(AppState& state) {
  state.sql = std::make_shared<store::SqlBridge>();
  state.sql->add_migrations(state.db_url, store::embedded_migrations());
}

}  // namespace ostrel
