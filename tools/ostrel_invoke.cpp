// Runs core commands through the dispatcher without a window.
//   ostrel-invoke NAME 'JSON-ARGS'   prints the answer (exit 0) or the error text (exit 1)
//   ostrel-invoke                    reads {"cmd":…, "args":…} lines, answers each on a line
#include <cstdio>
#include <iostream>
#include <string>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "dispatch/dispatcher.hpp"
#include "imap/idle_manager.hpp"
#include "imap/pool.hpp"
#include "lib/app_state.hpp"
#include "lib/data_folder.hpp"
#include "updater/paths.hpp"
#include "log/log.hpp"
#include "platform/linux/secret_service_store.hpp"

namespace net = boost::asio;

namespace {

// Stands in for the app: ui is the queue that posted UI tasks land on, and the exit callback sets
// quit_requested to end the line loop.
struct Tool {
  net::io_context ui;
  ostrel::AppState state;
  bool quit_requested = false;
};

// dispatch reports through the callback. If the callback has not fired by the time dispatch
// returns, the loop runs UI handlers one by one until it does.
ostrel::CommandOutcome call(Tool& tool, const std::string& name, nlohmann::json args) {
  std::optional<ostrel::CommandOutcome> answer;
  ostrel::CommandCall c{name, std::move(args), tool.state};
  bool handled = ostrel::dispatch(ostrel::command_table(), std::move(c),
                                  [&](ostrel::CommandOutcome out) { answer = std::move(out); });
  if (!handled) return ostrel::CommandOutcome::failure(ostrel::not_found_text(name));
  while (!answer) {
    // restart clears any stopped state from earlier runs, and the work guard made in main keeps
    // run_one blocking on an empty queue instead of returning.
    tool.ui.restart();
    tool.ui.run_one();
  }
  return std::move(*answer);
}

std::string dump(const nlohmann::ordered_json& v) {
  // Indent -1 gives one compact line, and invalid UTF-8 becomes a replacement character instead of
  // throwing.
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void setup(Tool& tool) {
  ostrel::log::console_to_stderr();
  auto exe = ostrel::updater::current_exe_path();
  // Falls back to the working folder when the executable's own path cannot be found.
  std::filesystem::path dir = exe ? exe->parent_path() : std::filesystem::current_path();
  auto data = ostrel::data_folder_for(dir);
  std::error_code ec;
  // The error_code form keeps an existing or uncreatable folder from throwing here.
  std::filesystem::create_directories(data, ec);
  tool.state.db_url = ostrel::database_url(data);
  tool.state.logs_dir = data / "logs";
  tool.state.idle = std::make_shared<ostrel::imap::IdleManager>();
  tool.state.runtime = ostrel::make_runtime();
  tool.state.secrets = ostrel::platform::make_secret_service_store();
  // Posted tasks run only while call pumps the queue, so a task posted after its command has
  // answered waits for the next command.
  tool.state.post_to_ui = [&tool](ostrel::UiTask t) { net::post(tool.ui, std::move(t)); };
  // The exit code is ignored; the flag only stops the reading of further lines.
  tool.state.exit_app = [&tool](int) { tool.quit_requested = true; };
  tool.state.emit_event = [](const std::string& name, const nlohmann::ordered_json& payload) {
    std::cerr << "event " << name << " " << dump(payload) << "\n";
  };
  tool.state.send_channel = [](std::uint32_t id, const nlohmann::ordered_json& message) {
    std::cerr << "channel " << id << " " << dump(message) << "\n";
  };
  tool.state.main_window = []() -> ostrel::shell::Window* { return nullptr; };
}

}  // namespace

int main(int argc, char** argv) {
  Tool tool;
  setup(tool);
  auto guard = net::make_work_guard(tool.ui);
  int code = 0;
  if (argc >= 2) {
    nlohmann::json args = nlohmann::json::object();
    if (argc >= 3) {
      // The non-throwing parse marks bad input as discarded. Exit code 2 keeps this case apart
      // from a failed command, which gives 1.
      args = nlohmann::json::parse(argv[2], nullptr, false);
      if (args.is_discarded()) {
        std::fprintf(stderr, "arguments are not JSON\n");
        return 2;
      }
    }
    // Any arguments after the JSON one are not read.
    auto out = call(tool, argv[1], std::move(args));
    if (out.ok) {
      std::cout << dump(out.value) << std::endl;
    } else {
      std::cout << out.error << std::endl;
      code = 1;
    }
  } else {
    std::string line;
    while (!tool.quit_requested && std::getline(std::cin, line)) {
      if (line.empty()) continue;
      auto msg = nlohmann::json::parse(line, nullptr, false);
      // A malformed line gets an error object on its own line, and the loop goes on.
      if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) {
        std::cout << dump({{"ok", false}, {"error", "expected {\"cmd\":…, \"args\":…}"}})
                  << std::endl;
        continue;
      }
      auto out =
          call(tool, msg["cmd"].get<std::string>(), msg.value("args", nlohmann::json::object()));
      // std::endl flushes each answer, so a process reading the pipe receives it at once.
      std::cout << dump(out.ok ? nlohmann::ordered_json{{"ok", true}, {"value", out.value}}
                               : nlohmann::ordered_json{{"ok", false}, {"error", out.error}})
                << std::endl;
    }
  }
  // Dropping the guard lets the UI context run out of work. The runtime is then stopped and joined
  // before IMAP connections are closed.
  guard.reset();
  tool.state.runtime->stop();
  tool.state.runtime->join();
  ostrel::imap::imap_pool().close_all();
  return code;
}
