"""A stand-in for logind on a private bus: org.freedesktop.login1 with a manager that maps every process
to one session, and that session's LockedHint, set by SetLockedHint as a screen locker would. logind
sends the new value with its PropertiesChanged; after the test's Announce(false) the stand-in only
names the property as invalidated, as a service may.

    fake_logind.py BUS_ADDRESS CALLS_FILE

Each call to the manager is appended to CALLS_FILE ("GetSessionByPID 1234"); the file is created
once the name is owned.
"""

import sys

from gi.repository import Gio, GLib

SESSION = "/org/freedesktop/login1/session/_31"
INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <method name="SetLockedHint"><arg type="b" direction="in"/></method>
    <property name="LockedHint" type="b" access="read"/>
  </interface>
  <interface name="test.Announce">
    <method name="Announce"><arg type="b" name="with_value" direction="in"/></method>
  </interface>
</node>""")


def main():
    address, calls = sys.argv[1:3]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    state = {"locked": False, "with_value": True}

    def manager_call(conn, sender, path, interface, method, args, invocation):
        with open(calls, "a") as f:
            f.write(f"{method} {args.unpack()[0]}\n")
        invocation.return_value(GLib.Variant("(o)", (SESSION,)))

    def session_call(conn, sender, path, interface, method, args, invocation):
        if method == "Announce":
            state["with_value"] = args.unpack()[0]
            invocation.return_value(None)
            return
        state["locked"] = args.unpack()[0]
        changed = {"LockedHint": GLib.Variant("b", state["locked"])} if state["with_value"] else {}
        invalidated = [] if state["with_value"] else ["LockedHint"]
        conn.emit_signal(None, SESSION, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                         GLib.Variant("(sa{sv}as)", ("org.freedesktop.login1.Session", changed, invalidated)))
        invocation.return_value(None)

    def session_property(conn, sender, path, interface, name):
        return GLib.Variant("b", state["locked"])

    bus.register_object("/org/freedesktop/login1", INTERFACES.interfaces[0], manager_call, None, None)
    bus.register_object(SESSION, INTERFACES.interfaces[1], session_call, session_property, None)
    bus.register_object(SESSION, INTERFACES.interfaces[2], session_call, None, None)
    loop = GLib.MainLoop()

    def owned(*_):
        open(calls, "a").close()

    Gio.bus_own_name_on_connection(bus, "org.freedesktop.login1", Gio.BusNameOwnerFlags.NONE, owned, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
