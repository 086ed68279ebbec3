// The tray icon as a StatusNotifierItem on the session bus, its menu through dbusmenu. The item
// registers with the StatusNotifierWatcher whenever one appears; a desktop without one simply
// shows no icon.
#include <libdbusmenu-glib/server.h>

#include "log/log.hpp"
#include "platform/linux/desktop_services.hpp"

namespace ostrel::platform {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

class SniTray final : public shell::Tray {
 public:
  explicit SniTray(GApplication* app) : app_(app) {}

  ~SniTray() override {
    if (watch_) g_bus_unwatch_name(watch_);
    if (bus_ && object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
    if (server_) g_object_unref(server_);
    if (info_) g_dbus_node_info_unref(info_);
  }

  Status create(shell::TraySpec spec) override {
    spec_ = std::move(spec);
    bus_ = g_application_get_dbus_connection(app_);
    if (!bus_) {
      log::warn("ostrel_lib::shell", "tray: no session bus, no tray icon");
      return Unit{};
    }
    if (auto s = build_menu(); !s) return s;
    GError* err = nullptr;
    info_ = g_dbus_node_info_new_for_xml(kItemXml, &err);
    if (!info_) return AppError::config("tray: " + std::string(err->message));
    static const GDBusInterfaceVTable vtable = {on_method, on_get_property, nullptr, {}};
    object_id_ = g_dbus_connection_register_object(bus_, kItemPath, info_->interfaces[0], &vtable,
                                                   this, nullptr, &err);
    if (!object_id_) {
      std::string text = err->message;
      g_error_free(err);
      return AppError::config("tray: " + text);
    }
    watch_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            on_watcher_appeared, nullptr, this, nullptr);
    return Unit{};
  }

 private:
  Status build_menu() {
    server_ = dbusmenu_server_new(kMenuPath);
    DbusmenuMenuitem* root = dbusmenu_menuitem_new();
    for (const auto& item : spec_.menu) {
      DbusmenuMenuitem* mi = dbusmenu_menuitem_new();
      if (!mi) return AppError::config("tray: cannot create menu item " + item.id);
      dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_LABEL, item.text.c_str());
      dbusmenu_menuitem_property_set_bool(mi, DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
      g_object_set_data_full(G_OBJECT(mi), "ostrel-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(mi, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menu_item), this);
      dbusmenu_menuitem_child_append(root, mi);
      g_object_unref(mi);
    }
    dbusmenu_server_set_root(server_, root);
    g_object_unref(root);
    return Unit{};
  }

  static void on_menu_item(DbusmenuMenuitem* mi, guint, gpointer p) {
    auto* self = static_cast<SniTray*>(p);
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "ostrel-id"));
    if (id && self->spec_.on_menu_event) self->spec_.on_menu_event(id);
  }

  static void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer p) {
    const char* me = g_dbus_connection_get_unique_name(bus);
    g_dbus_connection_call(bus, kWatcher, "/StatusNotifierWatcher", kWatcher,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", me), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_registered, p);
  }

  static void on_registered(GObject* bus, GAsyncResult* res, gpointer) {
    GError* err = nullptr;
    GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), res, &err);
    if (r) {
      g_variant_unref(r);
    } else {
      log::warn("ostrel_lib::shell", "tray: registration failed: {}", err->message);
      g_error_free(err);
    }
  }

  GVariant* pixmaps() const {
    // ARGB32 in network byte order.
    const auto& icon = spec_.icon;
    std::vector<guint8> argb(icon.rgba.size());
    for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
      argb[i] = icon.rgba[i + 3];
      argb[i + 1] = icon.rgba[i];
      argb[i + 2] = icon.rgba[i + 1];
      argb[i + 3] = icon.rgba[i + 2];
    }
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guint8));
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
    g_variant_builder_add(&b, "(ii@ay)", icon.width, icon.height, bytes);
    return g_variant_builder_end(&b);
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError**, gpointer p) {
    auto* self = static_cast<SniTray*>(p);
    std::string n = name;
    if (n == "Category") return g_variant_new_string("ApplicationStatus");
    if (n == "Id") return g_variant_new_string(self->spec_.id.c_str());
    if (n == "Title") return g_variant_new_string(self->spec_.tooltip.c_str());
    if (n == "Status") return g_variant_new_string("Active");
    if (n == "WindowId") return g_variant_new_int32(0);
    if (n == "IconName") return g_variant_new_string("");
    if (n == "IconPixmap") return self->pixmaps();
    if (n == "ItemIsMenu") return g_variant_new_boolean(self->spec_.menu_on_left_click);
    if (n == "Menu") return g_variant_new_object_path(kMenuPath);
    if (n == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", self->pixmaps(), self->spec_.tooltip.c_str(), "");
    }
    return nullptr;
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant*, GDBusMethodInvocation* inv, gpointer p) {
    auto* self = static_cast<SniTray*>(p);
    std::string m = method;
    g_dbus_method_invocation_return_value(inv, nullptr);
    if (!self->spec_.on_icon_event) return;
    // Activate is the primary (left) click once released; the host opens the menu itself.
    if (m == "Activate") {
      self->spec_.on_icon_event({shell::TrayClick::Button::Left, true});
    } else if (m == "SecondaryActivate") {
      self->spec_.on_icon_event({shell::TrayClick::Button::Middle, true});
    } else if (m == "ContextMenu") {
      self->spec_.on_icon_event({shell::TrayClick::Button::Right, true});
    }
  }

  GApplication* app_;
  shell::TraySpec spec_;
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  DbusmenuServer* server_ = nullptr;
  guint object_id_ = 0;
  guint watch_ = 0;
};

}  // namespace

std::unique_ptr<shell::Tray> make_sni_tray(GApplication* app) {
  return std::make_unique<SniTray>(app);
}

}  // namespace ostrel::platform
