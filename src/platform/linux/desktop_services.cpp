/*
 * Builds the Linux services behind the shell interfaces. Notifications go through GApplication,
 * file and message dialogs through GTK, and URL opening and file reveal through GIO and the
 * FileManager1 D-Bus service. The launcher badge count is sent as a Unity LauncherEntry signal.
 * make_linux_desktop creates each service, stores it in LinuxDesktop and fills its view with raw
 * pointers, so the view is valid only while that object lives. Dialogs block inside a nested
 * GMainLoop registered in g_running, which cancel_running_dialogs can hide and quit. With
 * OSTREL_AUTOMATION, a JSON answers file can replace the GTK dialogs.
 */
#include "platform/linux/desktop_services.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "log/log.hpp"

namespace ostrel::platform {

namespace {

constexpr const char* kLog = "ostrel_lib::shell";

// Takes ownership of err and frees it; a null err yields "unknown error", so a failed call's error
// can be passed straight in.
std::string take_error(GError* err) {
  std::string text = err && err->message ? err->message : "unknown error";
  if (err) g_error_free(err);
  return text;
}

// &, < and > as entities, for notification servers that read the body as markup.
std::string escape_markup(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class GNotifier final : public shell::Notifier {
 public:
  explicit GNotifier(GApplication* app) : app_(app) {}

  Status notify(const std::string& title, const std::string& body) override {
    GNotification* n = g_notification_new(title.c_str());
    // Only the body is escaped, and only for markup-reading servers; the title goes out as given.
    std::string text = server_reads_markup() ? escape_markup(body) : body;
    // An empty body is left unset rather than set to "".
    if (!text.empty()) g_notification_set_body(n, text.c_str());
    g_application_send_notification(app_, nullptr, n);
    g_object_unref(n);
    return Unit{};
  }

 private:
  // Asked once: whether the freedesktop notification server reads markup in the body.
  bool server_reads_markup() {
    // The answer is cached after the first call, failures included, so a server that appears later
    // is not asked again.
    if (markup_known_) return markup_;
    markup_known_ = true;
    GDBusConnection* bus = g_application_get_dbus_connection(app_);
    // With no bus connection, markup_ stays false and bodies are sent unescaped.
    if (!bus) return markup_ = false;
    // NO_AUTO_START keeps the query from launching a server. The call waits at most 2000 ms and
    // expects a reply of type (as).
    GVariant* caps = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    // Without an answer we cannot know: escaping is the safe side.
    if (!caps) return markup_ = true;
    GVariantIter* it = nullptr;
    const char* cap = nullptr;
    g_variant_get(caps, "(as)", &it);
    // "&s" borrows each string from caps, so cap is valid only until caps is unreffed below.
    while (g_variant_iter_next(it, "&s", &cap)) {
      if (std::string(cap) == "body-markup") markup_ = true;
    }
    g_variant_iter_free(it);
    g_variant_unref(caps);
    return markup_;
  }

  GApplication* app_;
  bool markup_known_ = false;
  bool markup_ = false;
};

void add_filters(GtkFileChooser* chooser, const std::vector<shell::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // "*" is kept as a match-all pattern; other extensions become "*.ext", e.g. "eml" gives
      // "*.eml". The temporary lives through the call.
      gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : ("*." + ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Dialogs run in a loop of their own; an exit request ends every such loop first, so "Quit"
// works while a dialog is open.
struct RunningDialog {
  GMainLoop* loop;
  // This response stays in place when cancel_running_dialogs quits the loop before any response
  // signal arrives.
  int response = GTK_RESPONSE_CANCEL;
  std::function<void()> hide;
};
// Pointers to RunningDialog locals; each entry is valid only while its run_dialog call is on the
// stack.
std::vector<RunningDialog*> g_running;

void on_response(GObject*, int response, gpointer p) {
  auto* run = static_cast<RunningDialog*>(p);
  run->response = response;
  g_main_loop_quit(run->loop);
}

// The steps run in this order: connect the response handler, register, show, block until a
// response or a cancel. Afterwards the dialog is unregistered and the handler disconnected before
// `run` leaves scope, so neither the handler nor cancel_running_dialogs touches it afterwards.
int run_dialog(GObject* dialog, std::function<void()> show, std::function<void()> hide) {
  RunningDialog run{g_main_loop_new(nullptr, FALSE), GTK_RESPONSE_CANCEL, std::move(hide)};
  gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(on_response), &run);
  g_running.push_back(&run);
  show();
  g_main_loop_run(run.loop);
  std::erase(g_running, &run);
  g_signal_handler_disconnect(dialog, handler);
  g_main_loop_unref(run.loop);
  return run.response;
}

int run_native(GtkFileChooserNative* d) {
  auto* native = GTK_NATIVE_DIALOG(d);
  // The native dialog is made modal before showing.
  gtk_native_dialog_set_modal(native, TRUE);
  return run_dialog(
      G_OBJECT(d), [native] { gtk_native_dialog_show(native); },
      [native] { gtk_native_dialog_hide(native); });
}

std::string chooser_path(GtkFileChooser* c) {
  gchar* name = gtk_file_chooser_get_filename(c);
  std::string out = name ? name : "";
  g_free(name);
  return out;
}

class GtkDialogs final : public shell::Dialogs {
 public:
  explicit GtkDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  // Gives nullopt when cancelled, and the chosen paths on accept.
  Result<std::optional<std::vector<std::string>>> open(const shell::OpenDialogOptions& o) override {
    GtkFileChooserNative* d = gtk_file_chooser_native_new(
        o.title.empty() ? nullptr : o.title.c_str(), parent_(),
        o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr);
    auto* chooser = GTK_FILE_CHOOSER(d);
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    add_filters(chooser, o.filters);
    if (!o.default_path.empty()) {
      // A default path naming an existing directory opens that folder; any other path is
      // preselected as a file.
      if (g_file_test(o.default_path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, o.default_path.c_str());
      } else {
        gtk_file_chooser_set_filename(chooser, o.default_path.c_str());
      }
    }
    std::optional<std::vector<std::string>> out;
    if (run_native(d) == GTK_RESPONSE_ACCEPT) {
      out.emplace();
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next) {
        // Each name is copied into a std::string before being freed, then the list itself is
        // freed.
        out->push_back(static_cast<char*>(n->data));
        g_free(n->data);
      }
      g_slist_free(names);
    }
    g_object_unref(d);
    return out;
  }

  Result<std::optional<std::string>> save(const shell::SaveDialogOptions& o) override {
    GtkFileChooserNative* d =
        gtk_file_chooser_native_new(o.title.empty() ? nullptr : o.title.c_str(), parent_(),
                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(d);
    // GTK asks before overwriting an existing file.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, o.filters);
    if (!o.default_path.empty()) {
      gchar* dir = g_path_get_dirname(o.default_path.c_str());
      gchar* base = g_path_get_basename(o.default_path.c_str());
      // g_path_get_dirname returns "." for a bare name like "mail.eml", so then only the file name
      // is set.
      if (std::string(dir) != ".") gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    }
    std::optional<std::string> out;
    if (run_native(d) == GTK_RESPONSE_ACCEPT) {
      out = chooser_path(chooser);
    }
    g_object_unref(d);
    return out;
  }

  Result<bool> message(const shell::MessageDialogOptions& o) override {
    // Any kind other than "error" or "warning" shows an info dialog.
    GtkMessageType type = o.kind == "error"     ? GTK_MESSAGE_ERROR
                          : o.kind == "warning" ? GTK_MESSAGE_WARNING
                                                : GTK_MESSAGE_INFO;
    // The "%s" format keeps the message text from being read as a format string.
    GtkWidget* d = gtk_message_dialog_new(parent_(), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                          o.message.c_str());
    gtk_window_set_title(GTK_WINDOW(d), o.title.c_str());
    // The cancel button appears only when a label is given; OK is always added.
    if (o.cancel_label)
      gtk_dialog_add_button(GTK_DIALOG(d), o.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(d), o.ok_label.c_str(), GTK_RESPONSE_OK);
    // Any response other than OK, such as closing the window or a cancel from
    // cancel_running_dialogs, gives false.
    bool ok = run_dialog(
                  G_OBJECT(d), [d] { gtk_widget_show(d); }, [d] { gtk_widget_hide(d); }) ==
              GTK_RESPONSE_OK;
    gtk_widget_destroy(d);
    return ok;
  }

 private:
  std::function<GtkWindow*()> parent_;
};

#if defined(OSTREL_AUTOMATION)
// End-to-end tests answer the dialogs from a JSON file ({"open": …, "save": …, "message": …})
// named by OSTREL_TEST_DIALOG_ANSWERS; each request is written to the log.
class ScriptedDialogs final : public shell::Dialogs {
 public:
  explicit ScriptedDialogs(std::string file) : file_(std::move(file)) {}

  Result<std::optional<std::vector<std::string>>> open(const shell::OpenDialogOptions& o) override {
    nlohmann::json filters = nlohmann::json::array();
    for (const auto& f : o.filters)
      filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    log::info(kLog, "dialog open asked: {}",
              nlohmann::json{{"title", o.title},
                             {"multiple", o.multiple},
                             {"filters", filters},
                             {"defaultPath", o.default_path}}
                  .dump());
    nlohmann::json a = answer("open");
    // A null or missing answer means cancelled. A string gives one path and an array gives all its
    // paths. Any other value is accepted with an empty list.
    if (a.is_null()) return std::optional<std::vector<std::string>>{};
    std::vector<std::string> paths;
    if (a.is_string()) paths.push_back(a.get<std::string>());
    if (a.is_array()) {
      for (const auto& p : a) paths.push_back(p.get<std::string>());
    }
    return std::optional<std::vector<std::string>>{paths};
  }

  Result<std::optional<std::string>> save(const shell::SaveDialogOptions& o) override {
    log::info(kLog, "dialog save asked: {}",
              nlohmann::json{{"title", o.title}, {"defaultPath", o.default_path}}.dump());
    nlohmann::json a = answer("save");
    // Any non-string answer counts as cancelled.
    if (!a.is_string()) return std::optional<std::string>{};
    return std::optional<std::string>{a.get<std::string>()};
  }

  Result<bool> message(const shell::MessageDialogOptions& o) override {
    log::info(kLog, "dialog message asked: {}", o.message);
    nlohmann::json a = answer("message");
    // A missing or non-boolean answer counts as confirmed.
    return a.is_boolean() ? a.get<bool>() : true;
  }

 private:
  nlohmann::json answer(const char* kind) {
    // The file is reread on every call, so a test may change answers between dialogs.
    std::ifstream in(file_);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions disabled, an unreadable file or invalid JSON yields a non-object value, and
    // the answer becomes null.
    auto all = nlohmann::json::parse(ss.str(), nullptr, false);
    return all.is_object() && all.contains(kind) ? all[kind] : nlohmann::json(nullptr);
  }
  std::string file_;
};
#endif

class GioOpener final : public shell::Opener {
 public:
  explicit GioOpener(GApplication* app) : app_(app) {}

  Status open_url(const std::string& url) override {
    GError* err = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
      return AppError::io(take_error(err));
    }
    return Unit{};
  }

  Status reveal(const std::string& path) override {
    GFile* file = g_file_new_for_path(path.c_str());
    // A missing path is reported before any D-Bus call is made.
    if (!g_file_query_exists(file, nullptr)) {
      g_object_unref(file);
      return AppError::io("No such file or directory: " + path);
    }
    gchar* uri = g_file_get_uri(file);
    GFile* parent = g_file_get_parent(file);
    gchar* parent_uri = parent ? g_file_get_uri(parent) : nullptr;
    Status result = show_items(uri);
    // When ShowItems fails, the parent folder is opened instead. A path with no parent returns the
    // ShowItems error.
    if (!result && parent_uri) {
      // No file manager on the bus: open the folder instead.
      GError* err = nullptr;
      result = g_app_info_launch_default_for_uri(parent_uri, nullptr, &err)
                   ? Status(Unit{})
                   : Status(AppError::io(take_error(err)));
    }
    // Every GIO allocation made after the existence check is released on every path.
    g_free(uri);
    g_free(parent_uri);
    if (parent) g_object_unref(parent);
    g_object_unref(file);
    return result;
  }

 private:
  Status show_items(const char* uri) {
    GDBusConnection* bus = g_application_get_dbus_connection(app_);
    if (!bus) return AppError::io("no session bus");
    // The URI array is null-terminated for "^as"; the empty second argument is the startup id.
    const gchar* uris[] = {uri, nullptr};
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &err);
    if (!r) return AppError::io(take_error(err));
    g_variant_unref(r);
    return Unit{};
  }

  GApplication* app_;
};

class UnityLauncher final : public shell::LauncherBadge {
 public:
  explicit UnityLauncher(GApplication* app) : app_(app) {}

  Status set_count(std::uint32_t count) override {
    GDBusConnection* bus = g_application_get_dbus_connection(app_);
    if (!bus) return AppError::config("launcher entry: no session bus");
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count));
    // The count is sent as int64; count-visible is false at zero, which hides the badge.
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
    std::string app_uri =
        "application://" + std::string(g_application_get_application_id(app_)) + ".desktop";
    GError* err = nullptr;
    // A null destination broadcasts the Update signal instead of addressing one receiver.
    if (!g_dbus_connection_emit_signal(bus, nullptr, "/com/brindlecot/app/LauncherEntry",
                                       "com.canonical.Unity.LauncherEntry", "Update",
                                       g_variant_new("(sa{sv})", app_uri.c_str(), &props), &err)) {
      return AppError::config("launcher entry: " + take_error(err));
    }
    return Unit{};
  }

 private:
  GApplication* app_;
};

}  // namespace

void cancel_running_dialogs() {
  // Each registered dialog is hidden and its loop told to quit. Each run_dialog then returns, with
  // cancel unless a response had already been recorded.
  for (RunningDialog* run : g_running) {
    run->hide();
    g_main_loop_quit(run->loop);
  }
}

std::unique_ptr<LinuxDesktop> make_linux_desktop(GApplication* app,
                                                 std::function<GtkWindow*()> parent) {
  auto d = std::make_unique<LinuxDesktop>();
  d->tray = make_sni_tray(app);
  d->notifier = std::make_unique<GNotifier>(app);
#if defined(OSTREL_AUTOMATION)
  // The scripted dialogs are used only when the variable is set and non-empty.
  if (const char* answers = std::getenv("OSTREL_TEST_DIALOG_ANSWERS"); answers && *answers) {
    d->dialogs = std::make_unique<ScriptedDialogs>(answers);
  }
#endif
  // The GTK dialogs are the fallback whenever no scripted dialogs were installed.
  if (!d->dialogs) d->dialogs = std::make_unique<GtkDialogs>(std::move(parent));
  d->opener = std::make_unique<GioOpener>(app);
  d->launcher = std::make_unique<UnityLauncher>(app);
  // The view holds non-owning pointers into the members just created.
  d->view = {d->tray.get(), d->notifier.get(), d->dialogs.get(), d->opener.get(),
             d->launcher.get()};
  return d;
}

}  // namespace ostrel::platform
