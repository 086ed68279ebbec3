#pragma once
// The application state the shell hands to commands, created once by run() before the event
// loop starts. The function members are how core code reaches the platform (window thread,
// page events, channels, exit) without including it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

namespace ostrel {

namespace imap {
class IdleManager;
}
namespace credentials {
class SecretStore;
}
namespace shell {
class Window;
}
namespace store {
class SqlBridge;
}

using UiTask = std::function<void()>;

struct AppState {
  std::string db_url;                                 // DbUrl
  std::filesystem::path logs_dir;                     // LogsDir
  std::shared_ptr<imap::IdleManager> idle;            // IdleManager
  std::shared_ptr<boost::asio::thread_pool> runtime;  // network commands and watchers
  std::shared_ptr<credentials::SecretStore> secrets;  // the OS credential store
  // The page's SQL bridge, with the store's migrations registered for db_url.
  std::shared_ptr<store::SqlBridge> sql;

  // Runs a closure on the UI thread, after every closure posted before it.
  std::function<void(UiTask)> post_to_ui;
  // Asks the event loop to end with that exit code.
  std::function<void(int)> exit_app;
  // Sends an event (name, payload) to the page.
  std::function<void(const std::string&, const nlohmann::ordered_json&)> emit_event;
  // Sends one message on a channel the page handed over with a call.
  std::function<void(std::uint32_t, const nlohmann::ordered_json&)> send_channel;
  // The window labelled "main", or null where there is none (the developer tool).
  std::function<shell::Window*()> main_window;
};

std::shared_ptr<boost::asio::thread_pool> make_runtime();

}  // namespace ostrel
