// The page's shell operations beside the window: events, notifications, dialogs, the opener,
// OS facts, process exit and restart, launch at login, the log, and the file-system and HTTP
// operations that their empty scopes refuse.
#include <spawn.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "lib/app_state.hpp"
#include "log/log.hpp"
#include "shell/autostart.hpp"
#include "shell/desktop.hpp"
#include "shell/event_registry.hpp"
#include "shell/op_args.hpp"
#include "shell/permissions.hpp"
#include "shell/shell_ops.hpp"
#include "updater/paths.hpp"

// The spawned restart shell inherits this process's environment through it.
extern char** environ;

namespace ostrel::shell {

namespace {

using Json = nlohmann::json;

// Maps a Status to an empty success, or to a failure that carries the error's text.
CommandOutcome from_status(const Status& s) {
  return s ? CommandOutcome::success() : CommandOutcome::failure(s.error().text());
}

// Converts the value to JSON for the page; a failed result yields only its error text.
template <class T>
CommandOutcome from_result(Result<T> r) {
  if (!r) return CommandOutcome::failure(r.error().text());
  return CommandOutcome::success(Json(std::move(r).value()));
}

// The shared answer when there is no desktop session or the needed desktop service is absent.
CommandOutcome no_desktop() {
  return CommandOutcome::failure("config: no desktop session");
}

// An absent "filters" gives no filters, and a value that is not an array fails the read. Each
// element is read through its own Args named "filters", so it must carry a text "name" and a text
// list "extensions".
std::vector<FileFilter> read_filters(const Args& a) {
  std::vector<FileFilter> out;
  auto raw = a.optional("filters", [](const Json& v) -> jsonr::Read<Json> {
    if (!v.is_array()) return fail(jsonr::invalid_type(v, "a sequence"));
    return v;
  });
  if (!raw) return out;
  for (const Json& f : *raw) {
    Args one("filters", f);
    out.push_back({one.text("name"), one.text_list("extensions")});
  }
  return out;
}

void add_event_ops(ShellOpTable& t) {
  // listen answers the registry's new id, which the page later passes to unlisten as "eventId".
  t.push_back(make_op("plugin:event|listen", [](const Args& a, AppState&) {
    return CommandOutcome::success(add_listener(a.text("event")));
  }));
  t.push_back(make_op("plugin:event|unlisten", [](const Args& a, AppState&) {
    remove_listener(a.u32("eventId"));
    return CommandOutcome::success();
  }));
  // A missing payload is sent as JSON null. emit_to shares this handler, so it broadcasts exactly
  // like emit and reads no target.
  auto emit = [](const Args& a, AppState& state) {
    std::string event = a.text("event");
    Json payload = a.optional("payload", [](const Json& v) -> jsonr::Read<Json> {
                      return v;
                    }).value_or(Json(nullptr));
    state.emit_event(event, payload);
    return CommandOutcome::success();
  };
  t.push_back(make_op("plugin:event|emit", emit));
  t.push_back(make_op("plugin:event|emit_to", emit));
}

void add_notification_ops(ShellOpTable& t) {
  // Desktop notifications need no grant on this platform.
  auto granted = [](const Args&, AppState&) { return CommandOutcome::success(true); };
  // is_permission_granted answers a boolean; the three other permission queries answer the state
  // text "granted".
  auto state_granted = [](const Args&, AppState&) { return CommandOutcome::success("granted"); };
  t.push_back(make_op("plugin:notification|is_permission_granted", granted));
  t.push_back(make_op("plugin:notification|request_permission", state_granted));
  t.push_back(make_op("plugin:notification|permission_state", state_granted));
  t.push_back(make_op("plugin:notification|check_permissions", state_granted));
  // notify and show share this handler, and a missing body is sent as an empty string.
  auto notify = [](const Args& a, AppState& state) {
    if (!state.desktop || !state.desktop->notifier) return no_desktop();
    return from_status(
        state.desktop->notifier->notify(a.text("title"), optional_text(a, "body").value_or("")));
  };
  t.push_back(make_op("plugin:notification|notify", notify));
  t.push_back(make_op("plugin:notification|show", notify));
}

void add_dialog_ops(ShellOpTable& t) {
  t.push_back(make_op("plugin:dialog|open", [](const Args& a, AppState& state) {
    if (!state.desktop || !state.desktop->dialogs) return no_desktop();
    OpenDialogOptions o;
    o.title = optional_text(a, "title").value_or("");
    o.multiple = optional_bool(a, "multiple", false);
    o.directory = optional_bool(a, "directory", false);
    o.filters = read_filters(a);
    o.default_path = optional_text(a, "defaultPath").value_or("");
    // An empty optional is a cancel and becomes null. Otherwise multiple selection returns the
    // whole list, and single selection returns its first path, or null when the list is empty.
    auto r = state.desktop->dialogs->open(o);
    if (!r) return CommandOutcome::failure(r.error().text());
    if (!*r) return CommandOutcome::success(nullptr);
    const auto& paths = **r;
    if (o.multiple) return CommandOutcome::success(Json(paths));
    return CommandOutcome::success(paths.empty() ? Json(nullptr) : Json(paths.front()));
  }));
  t.push_back(make_op("plugin:dialog|save", [](const Args& a, AppState& state) {
    if (!state.desktop || !state.desktop->dialogs) return no_desktop();
    SaveDialogOptions o;
    o.title = optional_text(a, "title").value_or("");
    o.filters = read_filters(a);
    o.default_path = optional_text(a, "defaultPath").value_or("");
    // A cancelled save answers null; a chosen path answers its text.
    auto r = state.desktop->dialogs->save(o);
    if (!r) return CommandOutcome::failure(r.error().text());
    return CommandOutcome::success(*r ? Json(**r) : Json(nullptr));
  }));
  t.push_back(make_op("plugin:dialog|message", [](const Args& a, AppState& state) {
    if (!state.desktop || !state.desktop->dialogs) return no_desktop();
    MessageDialogOptions o;
    // Unset options take fixed defaults: title "Ostrel", kind "info" and OK label "OK". The cancel
    // label stays absent when it is not given.
    o.title = optional_text(a, "title").value_or("Ostrel");
    o.message = a.text("message");
    o.kind = optional_text(a, "kind").value_or("info");
    o.ok_label = optional_text(a, "okLabel").value_or("OK");
    o.cancel_label = optional_text(a, "cancelLabel");
    return from_result(state.desktop->dialogs->message(o));
  }));
}

void add_opener_ops(ShellOpTable& t) {
  t.push_back(make_op("plugin:opener|open_url", [](const Args& a, AppState& state) {
    std::string url = a.text("url");
    // The URL scope is checked before the desktop session, so a refused URL fails with the scope
    // text even when no desktop is present.
    if (!opener_url_allowed(url)) {
      return CommandOutcome::failure("Not allowed to open url " + url);
    }
    if (!state.desktop || !state.desktop->opener) return no_desktop();
    return from_status(state.desktop->opener->open_url(url));
  }));
  t.push_back(make_op("plugin:opener|reveal_item_in_dir", [](const Args& a, AppState& state) {
    if (!state.desktop || !state.desktop->opener) return no_desktop();
    return from_status(state.desktop->opener->reveal(a.text("path")));
  }));
}

// "en_GB.UTF-8" becomes "en-GB"; the C locale has no language tag.
Json locale_tag() {
  // The first non-empty variable in this order decides, so an LC_ALL of "C" answers null without
  // looking at LANG. "sr_RS@latin" is cut at '@' to "sr_RS" and answered as "sr-RS".
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (!v || !*v) continue;
    std::string s(v);
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return nullptr;
    for (char& c : s) {
      if (c == '_') c = '-';
    }
    return s;
  }
  return nullptr;
}

void add_os_ops(ShellOpTable& t) {
  // uname runs once while the table is built, so arch (e.g. x86_64) and version (the kernel
  // release) are captured values and are not read again on each call.
  utsname u{};
  uname(&u);
  // These entries bypass make_op: they read no arguments, so there is no Args to build and no
  // ArgumentError to catch.
  auto fixed = [&t](std::string key, Json value) {
    t.push_back({std::move(key), [value = std::move(value)](const Json&, AppState&) {
                   return CommandOutcome::success(value);
                 }});
  };
  fixed("plugin:os|platform", "linux");
  fixed("plugin:os|os_type", "linux");
  fixed("plugin:os|family", "unix");
  fixed("plugin:os|exe_extension", "");
  fixed("plugin:os|arch", std::string(u.machine));
  fixed("plugin:os|version", std::string(u.release));
  t.push_back({"plugin:os|locale",
               [](const Json&, AppState&) { return CommandOutcome::success(locale_tag()); }});
}

// Starts the executable again once this process has gone, so the new start does not meet the
// running instance. The paths travel as arguments, never inside the script text.
Status spawn_restart() {
  auto exe = updater::current_exe_path();
  if (!exe) return exe.error();
  std::string pid = std::to_string(::getpid());
  std::string exe_text = exe->string();
  // The script's $0 is "sh", $1 is the pid and $2 is the executable. kill -0 only probes whether
  // the pid exists, so the loop polls every 0.1 s until this process is gone, and then exec
  // replaces the shell with the new instance.
  const char* argv[] = {
      "/bin/sh", "-c",        "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; exec \"$2\"",
      "sh",      pid.c_str(), exe_text.c_str(),
      nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A new session detaches the waiting shell, so signals sent to this process's session or process
  // group do not reach it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors from 3 upward are closed in the child, so the waiting shell does not hold this
  // process's open files and sockets; stdin, stdout and stderr stay open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  int rc = posix_spawn(&child, "/bin/sh", &actions, &attr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number instead of setting errno.
  if (rc != 0) return AppError::io(std::error_code(rc, std::generic_category()));
  return Unit{};
}

void add_process_ops(ShellOpTable& t) {
  t.push_back(make_op("plugin:process|exit", [](const Args& a, AppState& state) {
    // The code defaults to 0 and is narrowed from a 64-bit read to int.
    state.exit_app(int(a.optional("code", jsonr::i64).value_or(0)));
    return CommandOutcome::success();
  }));
  t.push_back(make_op("plugin:process|restart", [](const Args&, AppState& state) {
    // The app exits only after the waiting shell has started. If spawning fails, the call fails
    // and this instance keeps running.
    auto s = spawn_restart();
    if (!s) return CommandOutcome::failure(s.error().text());
    state.exit_app(0);
    return CommandOutcome::success();
  }));
}

void add_autostart_ops(ShellOpTable& t) {
  t.push_back(make_op("plugin:autostart|enable",
                      [](const Args&, AppState&) { return from_status(autostart_enable()); }));
  t.push_back(make_op("plugin:autostart|disable",
                      [](const Args&, AppState&) { return from_status(autostart_disable()); }));
  t.push_back(make_op("plugin:autostart|is_enabled",
                      [](const Args&, AppState&) { return from_result(autostart_is_enabled()); }));
}

// Levels as the page's log client numbers them: 1 trace … 5 error.
log::Level page_log_level(const Json& v) {
  // Numbers other than 1, 2, 4 and 5 (3 included), and values that are neither a number nor a
  // string, map to Info. Strings are compared exactly, so "WARN" also becomes Info.
  if (v.is_number_integer()) {
    switch (v.get<int>()) {
      case 1:
        return log::Level::Trace;
      case 2:
        return log::Level::Debug;
      case 4:
        return log::Level::Warn;
      case 5:
        return log::Level::Error;
      default:
        return log::Level::Info;
    }
  }
  std::string s = v.is_string() ? v.get<std::string>() : "";
  if (s == "error") return log::Level::Error;
  if (s == "warn") return log::Level::Warn;
  if (s == "debug") return log::Level::Debug;
  if (s == "trace") return log::Level::Trace;
  return log::Level::Info;
}

void add_log_ops(ShellOpTable& t) {
  t.push_back(make_op("plugin:log|log", [](const Args& a, AppState&) {
    // The level may be any JSON value. Only the message is required, and it is logged under the
    // target "webview".
    Json level = a.any("level");
    log::write(page_log_level(level), "webview", a.text("message"));
    return CommandOutcome::success();
  }));
}

void add_refused_ops(ShellOpTable& t) {
  for (const char* op :
       {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines"}) {
    // Each file-system operation needs a text "path"; without one, the call fails with the
    // argument error instead of the scope refusal.
    t.push_back(make_op(std::string("plugin:fs|") + op, [](const Args& a, AppState&) {
      return CommandOutcome::failure(fs_refusal_text(a.text("path")));
    }));
  }
  t.push_back(make_op("plugin:http|fetch", [](const Args& a, AppState&) {
    Json cfg = a.any("clientConfig");
    // The refused URL is clientConfig.url when that is a string; otherwise the refusal names an
    // empty URL.
    std::string url = cfg.is_object() && cfg.contains("url") && cfg["url"].is_string()
                          ? cfg["url"].get<std::string>()
                          : "";
    return CommandOutcome::failure(http_refusal_text(url));
  }));
}

}  // namespace

// Appends each group to the given table in this order.
void add_desktop_ops(ShellOpTable& t) {
  add_event_ops(t);
  add_notification_ops(t);
  add_dialog_ops(t);
  add_opener_ops(t);
  add_os_ops(t);
  add_process_ops(t);
  add_autostart_ops(t);
  add_log_ops(t);
  add_refused_ops(t);
}

}  // namespace ostrel::shell
