#!/usr/bin/python3
"""A stand-in for the desktop portal's screenshot interface on a private bus, for the colour picker tests.

Usage: fake_color_portal.py <bus address> <mode> <ready file>
  mode answer    version 2; PickColor answers (1.0, 0.5, 0.0)
       cancel    version 2; PickColor answers with the user's cancel (response 1)
       version1  version 1, which picks no colours
The Response is sent before PickColor's own reply, as a fast portal may: a caller that listens only after
the reply misses it. The ready file is written once the name is owned. Exits 77 without python3-dbus.
"""
import sys

try:
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib
except ImportError:
    sys.exit(77)

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
REQUEST = "org.freedesktop.portal.Request"

address, mode, ready = sys.argv[1], sys.argv[2], sys.argv[3]
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(address)


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Portal(dbus.service.Object):
    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SCREENSHOT and name == "version":
            return dbus.UInt32(1 if mode == "version1" else 2)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o", sender_keyword="sender")
    def PickColor(self, parent, options, sender=None):
        if mode == "version1":
            raise dbus.exceptions.DBusException("unknown method", name="org.freedesktop.DBus.Error.UnknownMethod")
        token = str(options["handle_token"])
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
        request = Request(bus, path)
        if mode == "answer":
            color = dbus.Struct((dbus.Double(1.0), dbus.Double(0.5), dbus.Double(0.0)), signature="ddd")
            request.Response(dbus.UInt32(0), dbus.Dictionary({"color": color}, signature="sv"))
        else:
            request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
        return dbus.ObjectPath(path)


portal = Portal(bus, PATH)
name = dbus.service.BusName(SERVICE, bus)
with open(ready, "w") as f:
    f.write("ready\n")
GLib.MainLoop().run()
