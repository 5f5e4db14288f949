#!/usr/bin/env python3
"""A minimal notification area on a private session bus, for the tests.

Owns org.kde.StatusNotifierWatcher, so programs show their tray icon here. Prints
"READY" once it owns the name and "ITEM <sender>" for each icon registered. Reads commands
from stdin: "click <label>" activates the menu item of the last icon with that label (mnemonic
marks ignored) and prints "CLICKED <id>", or "NOITEM" when there is none; "activate" activates
the last icon (what a click or double click on it does) and prints "ACTIVATED", or "NOITEM".
"""
import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>"""

items = []
bus = None


def method_call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        items.append((sender, service if service.startswith("/") else "/StatusNotifierItem"))
        print("ITEM", sender, flush=True)
    invocation.return_value(None)


def get_property(conn, sender, path, iface, prop):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", [s for s, _ in items]),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[prop]


def call(dest, path, iface, method, args, reply_type):
    return bus.call_sync(dest, path, iface, method, args, GLib.VariantType(reply_type),
                         Gio.DBusCallFlags.NONE, 60000, None)


def find(layout, label):
    item_id, props, children = layout
    if props.get("label", "").replace("&", "").replace("_", "") == label:
        return item_id
    for child in children:
        found = find(child, label)
        if found is not None:
            return found
    return None


def click(label):
    if not items:
        return None
    sender, item_path = items[-1]
    menu = call(sender, item_path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)").unpack()[0]
    layout = call(sender, menu, "com.canonical.dbusmenu", "GetLayout",
                  GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()[1]
    item_id = find(layout, label)
    if item_id is not None:
        call(sender, menu, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)), "()")
    return item_id


def activate():
    if not items:
        return False
    sender, item_path = items[-1]
    call(sender, item_path, "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (0, 0)), "()")
    return True


def on_stdin(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    words = line.split(None, 1)
    if words and words[0] == "click":
        try:
            item_id = click(words[1].strip())
        except GLib.Error as e:
            print("ERROR", e.message, flush=True)
            return True
        print("NOITEM" if item_id is None else f"CLICKED {item_id}", flush=True)
    elif words and words[0] == "activate":
        try:
            print("ACTIVATED" if activate() else "NOITEM", flush=True)
        except GLib.Error as e:
            print("ERROR", e.message, flush=True)
    return True


def on_bus(conn, name):
    global bus
    bus = conn
    conn.register_object("/StatusNotifierWatcher", node.interfaces[0], method_call, get_property, None)


def on_name(conn, name):
    print("READY", flush=True)


node = Gio.DBusNodeInfo.new_for_xml(XML)
Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, lambda *a: loop.quit())
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_stdin)
loop = GLib.MainLoop()
loop.run()
