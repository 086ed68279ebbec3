/*
 * Runs the program's single GtkApplication and shows its front end in one WebKitGTK view.
 * run_shell fills the one Shell record, points g_shell at it and gives the AppState its callbacks.
 * On startup the primary instance opens the log and builds the window, the view and then the
 * desktop services. Pages are served from the custom scheme by serve_request, and page calls
 * arrive in on_page_message and are answered through their reply objects. Events and channel
 * messages go back through send_to_page on the main thread. Every GLib callback reaches the shared
 * state through g_shell, so it must be set before any signal can fire.
 */
#include "platform/linux/gtk_shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/text_path.hpp"
#include "log/log.hpp"
#include "platform/linux/desktop_services.hpp"
#include "platform/linux/gtk_window.hpp"
#include "platform/linux/ui_queue.hpp"
#include "shell/bridge.hpp"
#include "shell/event_registry.hpp"
#include "shell/permissions.hpp"

namespace ostrel::platform {

namespace {

// Must match the detail in the "script-message-with-reply-received::ostrel" signal that
// create_view connects, or page calls would never reach on_page_message.
constexpr const char* kHandlerName = "ostrel";

// The one instance lives in run_shell as a static; callbacks get no user data and read it through
// g_shell.
struct Shell {
  shell::AppContext context;
  AppState* state = nullptr;
  ShellOptions options;
  GtkApplication* app = nullptr;
  WebKitWebContext* web_context = nullptr;
  // Both are cleared by on_window_destroyed, and code that runs later checks them for null before
  // use.
  WebKitWebView* view = nullptr;
  std::unique_ptr<GtkMainWindow> window;
  std::unique_ptr<LinuxDesktop> desktop;
  // Set by exit_app; run_shell returns it only when startup ran.
  int exit_code = 0;
  bool started = false;
};

Shell* g_shell = nullptr;

std::string app_origin() {
  return std::string(shell::kAppScheme) + "://" + std::string(shell::kAppHost);
}

std::string start_url(const Shell& s) {
  return app_origin() + "/" + s.context.window.url;
}

bool is_app_uri(const char* uri) {
  if (!uri) return false;
  std::string u(uri);
  // The exact origin or the origin followed by "/" is accepted, so a longer host that merely
  // shares the prefix (origin plus "x") is rejected, and a null URI is never an app page.
  return u.starts_with(app_origin() + "/") || u == app_origin();
}

std::string json_text(const nlohmann::ordered_json& v) {
  // The replace handler substitutes invalid UTF-8 instead of throwing, so a bad string in a reply
  // or event cannot abort the call.
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Serves the embedded files under ostrel://app/ with the policy on every HTML response.
void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is looked up as the root "/".
  const auto* file = shell::lookup_file(g_shell->context.files, path ? path : "/");
  if (!file) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  auto bytes = shell::decompress(*file);
  if (!bytes) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, bytes.error().text().c_str());
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // The decompressed text moves to the heap, and the GBytes frees it through the lambda once its
  // last reference is dropped, so the stream can read it after this function returns.
  auto* data = new std::string(std::move(bytes).value());
  GBytes* gbytes = g_bytes_new_with_free_func(
      data->data(), data->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, data);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, g_bytes_get_size(gbytes));
  std::string type(shell::content_type_for(file->path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Only HTML responses get the Content-Security-Policy header; scripts, styles and images are
  // served without it.
  if (type == "text/html") {
    soup_message_headers_append(headers, "Content-Security-Policy", g_shell->context.csp.c_str());
  }
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These calls drop only this function's own references once the response has been handed to the
  // request.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

void return_json(JSCContext* js, WebKitScriptMessageReply* reply,
                 const nlohmann::ordered_json& body) {
  std::string text = json_text(body);
  JSCValue* v = jsc_value_new_from_json(js, text.c_str());
  webkit_script_message_reply_return_value(reply, v);
  g_object_unref(v);
}

// A call from the page; the promise it holds resolves with our {ok, …} reply.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer) {
  // The caller's origin comes from the view's current URI, so with no view every call is refused.
  const char* uri = g_shell->view ? webkit_web_view_get_uri(g_shell->view) : nullptr;
  JSCContext* js = jsc_value_get_context(value);
  if (!is_app_uri(uri)) {
    return_json(js, reply,
                shell::error_reply("calls are admitted only from the application's own page"));
    // TRUE tells WebKit the reply is handled, which here means answered with the error.
    return TRUE;
  }
  // The page's client sends each call as its JSON text, which crosses from the web process far
  // faster than an object graph; an object is still accepted.
  gchar* raw =
      jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  // With exceptions off, malformed text yields a discarded value instead of throwing, and a null
  // conversion parses as "null"; handle_page_call sees both.
  nlohmann::json call = nlohmann::json::parse(raw ? raw : "null", nullptr, false);
  g_free(raw);
  // The handler may answer later, so the context and reply are kept alive; the callback's unrefs
  // balance these refs after it returns the body.
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  shell::handle_page_call(call, *g_shell->state, "main", [js, reply](nlohmann::ordered_json body) {
    return_json(js, reply, body);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

// Events and channel messages: the payload travels as an argument, never as script text.
void send_to_page(nlohmann::ordered_json message) {
  // The JSON is built on the calling thread and captured as text, and only the GTK main thread
  // touches the view.
  post_to_main([text = json_text(message)] {
    // The window may be gone by the time this runs, leaving no view to deliver to.
    if (!g_shell || !g_shell->view) return;
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "message", g_variant_new_string(text.c_str()));
    // The message goes in as the function's "message" argument, so the payload is never spliced
    // into script source.
    webkit_web_view_call_async_javascript_function(
        g_shell->view, "if (window.__ostrelReceive) window.__ostrelReceive(message);", -1,
        g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

// A link clicked in the mail frame asks for a new window (the frame's base target): the page
// cannot see clicks inside that script-less frame, so a web, mail or telephone link leaves the
// program through the opener here. No window is ever opened.
void open_clicked_link_outside(WebKitNavigationPolicyDecision* nav) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  // Only link clicks leave the program; any other new-window request is simply dropped by the
  // caller.
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
    return;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string u = uri ? uri : "";
  // The link is dropped without a log line when the opener rejects the URL or the desktop services
  // are not built yet.
  if (!shell::opener_url_allowed(u) || !g_shell->desktop || !g_shell->desktop->opener) return;
  if (Status opened = g_shell->desktop->opener->open_url(u); !opened) {
    log::error("ostrel_lib::shell", "openUrl failed for {}: {}", u, opened.error().text());
  }
}

// Navigation stays on the application's own pages; frames may use srcdoc and about:blank.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Every new-window request is ignored here after the link check, so no second window ever opens.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    open_clicked_link_outside(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decision types, such as responses, keep WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(req);
  std::string u = uri ? uri : "";
  // FALSE lets WebKit proceed as usual, so app pages and any about: URI load; everything else is
  // ignored and logged.
  if (is_app_uri(uri) || u.starts_with("about:")) return FALSE;
  log::warn("ostrel_lib::shell", "navigation to {} refused", u);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* create_web_view_for_automation(WebKitAutomationSession*, gpointer) {
  // The driver is given the existing main view, so an automation session drives the real page and
  // not a new window.
  return GTK_WIDGET(g_shell->view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_shell->context.identity.product_name.c_str());
  webkit_application_info_set_version(info, 0, 4, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view_for_automation), nullptr);
}

// A new page starts without listeners.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // Clearing at the start of each load means page_listens reports false until the new page
  // registers its own listeners, so a close request is not held for a page that is gone.
  if (event == WEBKIT_LOAD_STARTED) shell::clear_listeners();
}

// The window is gone (the page closed it, or a close request nobody prevented).
void on_window_destroyed(GtkWidget*, gpointer) {
  // Destroying the GtkMainWindow disconnects its handlers; view is nulled because the widget went
  // with the window.
  g_shell->window.reset();
  g_shell->view = nullptr;
}

WebKitWebView* create_view(Shell& s) {
  s.web_context = webkit_web_context_new();
  // The scheme is registered on the context before the view is made, so the first load can already
  // be served.
  webkit_web_context_register_uri_scheme(s.web_context, std::string(shell::kAppScheme).c_str(),
                                         serve_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.web_context);
  // Marking the scheme secure and CORS-enabled lets the page treat its own origin like an https
  // one.
  webkit_security_manager_register_uri_scheme_as_secure(security, "ostrel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ostrel");
  if (s.options.automation) {
    webkit_web_context_set_automation_allowed(s.web_context, TRUE);
    g_signal_connect(s.web_context, "automation-started", G_CALLBACK(on_automation_started),
                     nullptr);
  }

  // The reply signal is connected before the handler is registered, so no early call is missed.
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-with-reply-received::ostrel", G_CALLBACK(on_page_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName,
                                                                         nullptr);

  // Developer extras and console output are compiled in only with OSTREL_AUTOMATION, independent
  // of the runtime automation option.
  WebKitSettings* settings = webkit_settings_new();
#if defined(OSTREL_AUTOMATION)
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", s.web_context, "user-content-manager", ucm, "settings",
      settings, "is-controlled-by-automation", s.options.automation ? TRUE : FALSE, nullptr));
  // The view keeps its own references to the content manager and settings, so these local ones can
  // go.
  g_object_unref(ucm);
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  return view;
}

void create_main_window(Shell& s) {
  const auto& cfg = s.context.window;
  GtkWidget* win = gtk_application_window_new(s.app);
  GtkWindow* w = GTK_WINDOW(win);
  gtk_window_set_title(w, cfg.title.c_str());
  // Default and minimum sizes are in GTK logical pixels.
  gtk_window_set_default_size(w, cfg.width, cfg.height);
  GdkGeometry hints{};
  hints.min_width = cfg.min_width;
  hints.min_height = cfg.min_height;
  gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(w, cfg.decorations);
  s.view = create_view(s);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(s.view));
  gtk_widget_show(GTK_WIDGET(s.view));  // the window itself stays hidden until the page shows it
  // The wrapper needs the view to watch the pointer for edge resizing and to size the resize
  // bands.
  s.window = std::make_unique<GtkMainWindow>(w, GTK_WIDGET(s.view), *s.state);
  s.window->set_icon(s.context.icon);
  g_signal_connect(win, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
  // Loading starts only after the window wrapper exists, so page events about the window find it.
  webkit_web_view_load_uri(s.view, start_url(s).c_str());
}

void on_startup(GApplication*, gpointer) {
  Shell& s = *g_shell;
  // Only the primary instance gets here: logging starts now.
  auto opened = log::open_file(s.state->logs_dir);
  if (!opened) {
    std::fprintf(stderr, "error while running Ostrel: %s\n", opened.error().text().c_str());
    std::_Exit(1);
  }
  log::info("ostrel_lib", "Ostrel {} starting", s.context.identity.version);
  create_main_window(s);
  // The parent lambda reads g_shell->window on each use, so dialogs follow the current window and
  // get null after it is destroyed.
  s.desktop = make_linux_desktop(G_APPLICATION(s.app),
                                 [] { return g_shell->window ? g_shell->window->gtk() : nullptr; });
  // The core sees the desktop only through this view, set after the services exist.
  s.state->desktop = &s.desktop->view;
  s.started = true;
  // setup runs last, once the window, desktop and started flag are all in place.
  if (s.options.setup) s.options.setup(*s.state);
}

// A second start hands its command line over; the running instance ignores it.
int on_command_line(GApplication*, GApplicationCommandLine*, gpointer) {
  // With HANDLES_COMMAND_LINE this also runs for the primary's own command line; startup already
  // built the window, so there is nothing to do.
  return 0;
}

}  // namespace

int run_shell(shell::AppContext context, AppState& state, int argc, char** argv,
              ShellOptions options) {
  // The static outlives the main loop, so callbacks queued late still find valid state through
  // g_shell.
  static Shell shell_instance;
  Shell& s = shell_instance;
  g_shell = &s;
  s.context = std::move(context);
  s.state = &state;
  s.options = std::move(options);

  state.post_to_ui = post_to_main;
  state.exit_app = [](int code) {
    // The quit runs on the main thread; dialogs are cancelled first so their loops do not keep
    // g_application_quit waiting.
    post_to_main([code] {
      g_shell->exit_code = code;
      cancel_running_dialogs();
      g_application_quit(G_APPLICATION(g_shell->app));
    });
  };
  state.emit_event = [](const std::string& name, const nlohmann::ordered_json& payload) {
    send_to_page({{"kind", "event"}, {"event", name}, {"payload", payload}});
  };
  state.send_channel = [](std::uint32_t id, const nlohmann::ordered_json& message) {
    // Each message carries its place on the channel so the page can keep the order.
    static std::mutex mutex;
    // Counters start at 0 per channel id and are never removed: the first message on channel 7
    // gets index 0, the next 1. The mutex guards them because send_channel may be called from
    // several threads.
    static std::map<std::uint32_t, std::uint64_t> next_index;
    std::uint64_t index;
    {
      std::lock_guard lock(mutex);
      index = next_index[id]++;
    }
    send_to_page({{"kind", "channel"}, {"id", id}, {"index", index}, {"message", message}});
  };
  // Returns null once the window is destroyed.
  state.main_window = []() -> shell::Window* { return g_shell ? g_shell->window.get() : nullptr; };

  g_set_prgname(s.context.identity.package_name.c_str());
  g_set_application_name(s.context.identity.product_name.c_str());
  // The identifier makes GApplication single-instance: a second start forwards its command line to
  // the running one and returns.
  s.app = gtk_application_new(s.context.identity.identifier.c_str(),
                              G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(s.app, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(s.app, "command-line", G_CALLBACK(on_command_line), nullptr);
  int status = g_application_run(G_APPLICATION(s.app), argc, argv);
  // Logs are flushed only when startup opened them, and the desktop pointer is cleared before the
  // services it points into are destroyed.
  if (s.started) log::flush();
  state.desktop = nullptr;
  s.desktop.reset();
  // The window still exists only if nothing destroyed it during the run.
  if (s.window) gtk_widget_destroy(GTK_WIDGET(s.window->gtk()));
  g_object_unref(s.app);
  // A secondary instance never ran startup, so it returns the status g_application_run got from
  // the primary.
  return s.started ? s.exit_code : status;
}

}  // namespace ostrel::platform
