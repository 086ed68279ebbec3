/*
 * Registers the updater's commands. updater_status reports on the running executable.
 * updater_stage downloads and checks a release on a detached thread while sending progress to a
 * page channel. updater_apply swaps the staged file in, arms a relauncher and asks the app to
 * exit. RunOnThread and async_on_own_thread turn a blocking Job into an asio operation, so
 * updater_stage can co_await it.
 */
#include "commands/updater_commands.hpp"

#include <unistd.h>

#include <thread>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "dispatch/channel_arg.hpp"
#include "lib/app_state.hpp"
#include "lib/text_path.hpp"
#include "log/log.hpp"
#include "updater/relaunch.hpp"
#include "updater/release_trust.hpp"
#include "updater/stage.hpp"
#include "updater/status.hpp"
#include "updater/swap.hpp"

namespace net = boost::asio;
namespace fs = std::filesystem;

namespace ostrel::commands {

namespace {

constexpr std::string_view kUpdater = "ostrel_lib::updater";

// A download may take minutes; it runs on a thread of its own so the runtime's workers stay
// free for the mail commands. The answer resumes the awaiting task on its own executor.
using Job = std::function<CommandOutcome()>;

struct RunOnThread {
  template <class Handler>
  void operator()(Handler&& handler, Job job) const {
    // The handler's associated executor is read before the thread starts. The completion is then
    // posted back to the awaiting coroutine's executor instead of running on the worker thread.
    auto ex = net::get_associated_executor(handler);
    std::thread([job = std::move(job), handler = std::forward<Handler>(handler), ex]() mutable {
      CommandOutcome out;
      try {
        out = job();
      } catch (const std::exception& e) {
        out = CommandOutcome::failure(std::string("io: ") + e.what());
      }
      // The job, and everything it captured, is released on the worker thread before the handler
      // is posted.
      job = nullptr;
      net::post(ex, [handler = std::move(handler), out = std::move(out)]() mutable {
        std::move(handler)(std::move(out));
      });
    }).detach();
  }
};

template <class Token>
auto async_on_own_thread(Job job, Token&& token) {
  // The signature void(CommandOutcome) makes co_await with use_awaitable yield the outcome
  // directly.
  return net::async_initiate<Token, void(CommandOutcome)>(RunOnThread{}, token, std::move(job));
}

// Built outside the coroutine: g++ 12 mishandles init-captures of lambdas made inside one.
Job stage_job(updater::StageRequest request, ChannelRef progress,
              std::function<void(std::uint32_t, const nlohmann::ordered_json&)> send) {
  return [request = std::move(request), progress, send = std::move(send)] {
    // The sink refers to send and progress inside the job lambda, which stays alive for the whole
    // stage_update call.
    updater::ProgressSink sink = [&](const updater::UpdateProgress& p) {
      try {
        send(progress.id, updater::to_json(p));
      } catch (...) {
        // The page went away; the staging goes on without it.
      }
    };
    updater::StageTrust trust;
    // The host and key come from the updater's constants, not from the call's arguments.
    trust.update_host = updater::UPDATE_HOST;
    trust.public_key = updater::UPDATE_PUBLIC_KEY;
    auto staged = updater::stage_update(request, trust, &sink, updater::staged_updates());
    if (!staged) return CommandOutcome::failure(staged.error().text());
    // Success answers with the staged file's path, written as text.
    return CommandOutcome::success(path_to_text(*staged));
  };
}

CommandOutcome updater_status(CommandCall&) {
  auto exe = updater::current_exe_path();
  if (!exe) return CommandOutcome::failure(exe.error().text());
  return CommandOutcome::success(updater::to_json(updater::updater_status_for(*exe)));
}

net::awaitable<CommandOutcome> updater_stage(CommandCall& call) {
  auto args = call.arg();
  updater::StageRequest request{args.text("version"), args.text("exeUrl"), args.text("sigUrl")};
  ChannelRef progress = args.get("progress", read_channel);
  Job job = stage_job(std::move(request), progress, call.state.send_channel);
  co_return co_await async_on_own_thread(std::move(job), net::use_awaitable);
}

CommandOutcome updater_apply(CommandCall& call) {
  std::string staged = call.arg().text("stagedPath");
  auto exe = updater::current_exe_path();
  if (!exe) return CommandOutcome::failure(exe.error().text());
  if (auto ok = updater::swap_in_staged(*exe, staged, updater::staged_updates()); !ok) {
    return CommandOutcome::failure(ok.error().text());
  }
  log::info(kUpdater, "updater: swapped in {}", path_to_text(*exe));
  // An executable path with no parent falls back to the current directory for the relauncher.
  fs::path folder = exe->has_parent_path() ? exe->parent_path() : fs::path(".");
  // The relauncher is given this process's id. Failing to arm it only warns, because the swap has
  // already happened.
  if (auto armed = updater::spawn_relauncher(folder, *exe, ::getpid()); armed) {
    log::info(kUpdater, "updater: relauncher armed");
  } else {
    log::warn(kUpdater, "updater: could not arm the relauncher ({}) \u2014 manual restart needed",
              armed.error().detail);
  }
  log::info("ostrel_lib::commands", "updater_apply: exiting for relaunch");
  call.state.exit_app(0);
  return CommandOutcome::success();
}

}  // namespace

void add_updater_commands(CommandTable& table) {
  table.push_back(at_once("updater_status", updater_status));
  table.push_back(at_once("updater_apply", updater_apply));
  table.push_back(as_task("updater_stage", updater_stage));
}

}  // namespace ostrel::commands
