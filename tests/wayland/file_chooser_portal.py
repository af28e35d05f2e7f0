#!/usr/bin/python3
"""A file-chooser portal for tests: org.freedesktop.portal.Desktop on the session bus with the
FileChooser interface. Each OpenFile call is written to the log given (title and options as JSON)
and answered at once with the Request's Response: the URI in FIGURINE_PORTAL_ANSWER, or a
cancel (response 1) when that is empty.

    file_chooser_portal.py LOG
"""

import json
import os
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"


def main():
    log = open(sys.argv[1], "a")
    answer = os.environ.get("FIGURINE_PORTAL_ANSWER", "")
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)

    def call(connection, sender, path, interface, method, parameters, invocation):
        _, title, options = parameters.unpack()
        log.write(json.dumps({"title": title, "options": options}) + "\n")
        log.flush()
        token = options.get("handle_token", "t")
        request = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        invocation.return_value(GLib.Variant("(o)", (request,)))
        results = {"uris": GLib.Variant("as", [answer])} if answer else {}
        connection.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (0 if answer else 1, results)))

    bus.register_object(PATH, node.interfaces[0], call, None, None)
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, None, None)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
