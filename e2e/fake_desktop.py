#!/usr/bin/python3
"""A stand-in desktop on the session bus for the end-to-end tests: a notification server, a
StatusNotifierWatcher, a file manager, and a listener for launcher-entry signals. Every call it
receives is appended as one JSON line to the file named on the command line; it prints "ready"
once it owns its names and ends on SIGTERM."""
import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>
"""

PATHS = {
    "org.freedesktop.Notifications": "/org/freedesktop/Notifications",
    "org.kde.StatusNotifierWatcher": "/StatusNotifierWatcher",
    "org.freedesktop.FileManager1": "/org/freedesktop/FileManager1",
}

record_file = open(sys.argv[1], "a", buffering=1)
items = []
next_id = [1]


def record(entry):
    record_file.write(json.dumps(entry) + "\n")


def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "body-markup"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "test", "1", "1.2")))
    elif method == "Notify":
        app_name, _replaces, _icon, summary, body, _actions, hints, _timeout = args
        record({"call": "Notify", "sender": sender, "appName": app_name, "summary": summary,
                "body": body, "desktopEntry": hints.get("desktop-entry")})
        invocation.return_value(GLib.Variant("(u)", (next_id[0],)))
        next_id[0] += 1
    elif method == "RegisterStatusNotifierItem":
        items.append(args[0])
        record({"call": "RegisterStatusNotifierItem", "sender": sender, "service": args[0]})
        invocation.return_value(None)
    elif method == "ShowItems":
        record({"call": "ShowItems", "uris": args[0]})
        invocation.return_value(None)
    else:
        invocation.return_value(None)


def on_get(conn, sender, path, iface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_launcher(conn, sender, path, iface, signal_name, params):
    app_uri, props = params.unpack()
    record({"call": "LauncherEntry.Update", "sender": sender, "appUri": app_uri,
            "count": props.get("count"), "countVisible": props.get("count-visible")})


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for iface in node.interfaces:
        bus.register_object(PATHS[iface.name], iface, on_call, on_get, None)
    bus.signal_subscribe(None, "com.canonical.Unity.LauncherEntry", "Update", None, None,
                         Gio.DBusSignalFlags.NONE, on_launcher)
    for name in PATHS:
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "RequestName",
                              GLib.Variant("(su)", (name, 4)), None, 0, -1, None)
        if reply.unpack()[0] != 1:
            sys.exit(f"cannot own {name}")
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("ready", flush=True)
    loop.run()


main()
