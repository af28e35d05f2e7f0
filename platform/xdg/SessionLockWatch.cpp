#include "platform/xdg/SessionLockWatch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dbus/dbus.h>
#include <glib-unix.h>
#include <glib.h>

namespace xdg {
namespace {

constexpr char kDefaultSystemBus[] = "unix:path=/var/run/dbus/system_bus_socket";
constexpr char kLogin[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSession[] = "org.freedesktop.login1.Session";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kLockedHint[] = "LockedHint";

// The bus's file descriptor and timers as GLib sources of the default main context.
gboolean WatchReady(gint, GIOCondition condition, gpointer watch) {
    unsigned flags = 0;
    if (condition & G_IO_IN) flags |= DBUS_WATCH_READABLE;
    if (condition & G_IO_OUT) flags |= DBUS_WATCH_WRITABLE;
    if (condition & G_IO_ERR) flags |= DBUS_WATCH_ERROR;
    if (condition & G_IO_HUP) flags |= DBUS_WATCH_HANGUP;
    dbus_watch_handle(static_cast<DBusWatch*>(watch), flags);
    return G_SOURCE_CONTINUE;
}

dbus_bool_t AddWatch(DBusWatch* watch, void*) {
    if (!dbus_watch_get_enabled(watch)) return true;
    const unsigned flags = dbus_watch_get_flags(watch);
    int condition = G_IO_ERR | G_IO_HUP;
    if (flags & DBUS_WATCH_READABLE) condition |= G_IO_IN;
    if (flags & DBUS_WATCH_WRITABLE) condition |= G_IO_OUT;
    const guint source = g_unix_fd_add(dbus_watch_get_unix_fd(watch), GIOCondition(condition), &WatchReady, watch);
    dbus_watch_set_data(watch, GUINT_TO_POINTER(source), nullptr);
    return true;
}

void RemoveWatch(DBusWatch* watch, void*) {
    if (const guint source = GPOINTER_TO_UINT(dbus_watch_get_data(watch))) g_source_remove(source);
    dbus_watch_set_data(watch, nullptr, nullptr);
}

void ToggleWatch(DBusWatch* watch, void* data) {
    RemoveWatch(watch, data);
    AddWatch(watch, data);
}

gboolean TimeoutDue(gpointer timeout) {
    dbus_timeout_handle(static_cast<DBusTimeout*>(timeout));
    return G_SOURCE_CONTINUE;
}

dbus_bool_t AddTimeout(DBusTimeout* timeout, void*) {
    if (!dbus_timeout_get_enabled(timeout)) return true;
    const guint source = g_timeout_add(guint(dbus_timeout_get_interval(timeout)), &TimeoutDue, timeout);
    dbus_timeout_set_data(timeout, GUINT_TO_POINTER(source), nullptr);
    return true;
}

void RemoveTimeout(DBusTimeout* timeout, void*) {
    if (const guint source = GPOINTER_TO_UINT(dbus_timeout_get_data(timeout))) g_source_remove(source);
    dbus_timeout_set_data(timeout, nullptr, nullptr);
}

void ToggleTimeout(DBusTimeout* timeout, void* data) {
    RemoveTimeout(timeout, data);
    AddTimeout(timeout, data);
}

bool IsError(DBusMessage* reply) { return !reply || dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR; }

// A boolean inside a variant, where the iterator stands on the variant.
bool VariantBoolean(DBusMessageIter* variant, bool* value) {
    if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT) return false;
    DBusMessageIter inner;
    dbus_message_iter_recurse(variant, &inner);
    if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_BOOLEAN) return false;
    dbus_bool_t b = false;
    dbus_message_iter_get_basic(&inner, &b);
    *value = b;
    return true;
}

}  // namespace

struct SessionLockWatch::State {
    std::function<void(bool)> changed;
    DBusConnection* bus = nullptr;
    std::string session;    // the session's object path, once known
    bool byProcess = true;  // the session is asked for by this process's id first
    bool locked = false, known = false;
    guint dispatchSource = 0;
    std::vector<DBusPendingCall*> pending;

    using Handler = void (State::*)(DBusMessage* reply);
    struct Call {
        State* state;
        Handler handler;
    };

    // Connects without waiting for the bus: the first requests go out with the greeting.
    void Connect() {
        const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        DBusError error;
        dbus_error_init(&error);
        bus = dbus_connection_open_private(address && *address ? address : kDefaultSystemBus, &error);
        dbus_error_free(&error);
        if (!bus) return;
        dbus_connection_set_exit_on_disconnect(bus, false);  // a restarted bus does not end the program
        dbus_connection_set_watch_functions(bus, &AddWatch, &RemoveWatch, &ToggleWatch, nullptr, nullptr);
        dbus_connection_set_timeout_functions(bus, &AddTimeout, &RemoveTimeout, &ToggleTimeout, nullptr, nullptr);
        dbus_connection_set_dispatch_status_function(bus, &DispatchStatus, this, nullptr);
        dbus_connection_add_filter(bus, &Filter, this, nullptr);
        Send(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"), &State::Greeted);
        FindSession();
    }

    void Disconnect() {
        if (!bus) return;
        for (DBusPendingCall* call : pending) {
            dbus_pending_call_cancel(call);
            dbus_pending_call_unref(call);
        }
        pending.clear();
        if (dispatchSource) g_source_remove(dispatchSource);
        dbus_connection_remove_filter(bus, &Filter, this);
        dbus_connection_set_dispatch_status_function(bus, nullptr, nullptr, nullptr);
        // Setting the functions again removes every source the old ones added, before the
        // connection frees its descriptor's watches.
        dbus_connection_set_watch_functions(bus, nullptr, nullptr, nullptr, nullptr, nullptr);
        dbus_connection_set_timeout_functions(bus, nullptr, nullptr, nullptr, nullptr, nullptr);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }

    // Sends a request whose reply goes to `handler`; a system without logind is not asked to
    // start one. No time limit: an unanswered request costs nothing.
    void Send(DBusMessage* message, Handler handler) {
        if (!message) return;
        dbus_message_set_auto_start(message, false);
        DBusPendingCall* call = nullptr;
        if (dbus_connection_send_with_reply(bus, message, &call, DBUS_TIMEOUT_INFINITE) && call) {
            pending.push_back(call);
            dbus_pending_call_set_notify(call, &Replied, new Call{this, handler}, [](void* c) { delete static_cast<Call*>(c); });
        }
        dbus_message_unref(message);
    }

    static void Replied(DBusPendingCall* call, void* data) {
        const Call& c = *static_cast<Call*>(data);
        State& state = *c.state;
        state.pending.erase(std::remove(state.pending.begin(), state.pending.end(), call), state.pending.end());
        DBusMessage* reply = dbus_pending_call_steal_reply(call);
        (state.*c.handler)(reply);
        if (reply) dbus_message_unref(reply);
        dbus_pending_call_unref(call);
    }

    void Greeted(DBusMessage* reply) {
        const char* name = nullptr;
        if (!IsError(reply) && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
            dbus_bus_set_unique_name(bus, name);
    }

    // The session's object: the one this process belongs to, else the user's display session
    // (for a program started from outside the session, by a service manager for example).
    void FindSession() {
        if (byProcess) {
            DBusMessage* m = dbus_message_new_method_call(kLogin, kManagerPath, kManager, "GetSessionByPID");
            const dbus_uint32_t pid = dbus_uint32_t(getpid());
            if (m) dbus_message_append_args(m, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
            Send(m, &State::SessionFound);
        } else {
            DBusMessage* m = dbus_message_new_method_call(kLogin, kManagerPath, kManager, "GetSession");
            const char* which = "auto";
            if (m) dbus_message_append_args(m, DBUS_TYPE_STRING, &which, DBUS_TYPE_INVALID);
            Send(m, &State::SessionFound);
        }
    }

    void SessionFound(DBusMessage* reply) {
        const char* path = nullptr;
        if (IsError(reply) || !dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) {
            if (byProcess) {
                byProcess = false;
                FindSession();
            }
            return;
        }
        session = path;
        // Subscribed before the value is read, so that no change between the two goes unseen.
        const std::string rule = std::string("type='signal',sender='") + kLogin + "',interface='" + kProperties +
                                 "',member='PropertiesChanged',path='" + session + "',arg0='" + kSession + "'";
        dbus_bus_add_match(bus, rule.c_str(), nullptr);  // without an error to fill in, it does not wait
        ReadLockedHint();
    }

    void ReadLockedHint() {
        DBusMessage* m = dbus_message_new_method_call(kLogin, session.c_str(), kProperties, "Get");
        const char* interface = kSession;
        const char* property = kLockedHint;
        if (m) dbus_message_append_args(m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
        Send(m, &State::LockedHintRead);
    }

    void LockedHintRead(DBusMessage* reply) {
        DBusMessageIter iter;
        bool value = false;
        if (!IsError(reply) && dbus_message_iter_init(reply, &iter) && VariantBoolean(&iter, &value)) Report(value);
    }

    void Report(bool nowLocked) {
        if (known && nowLocked == locked) return;
        known = true;
        locked = nowLocked;
        changed(locked);
    }

    // PropertiesChanged(interface, changed properties, invalidated properties): logind sends
    // the new value with the change; a value only invalidated is read again.
    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* data) {
        auto& state = *static_cast<State*>(data);
        if (state.session.empty() || !dbus_message_is_signal(message, kProperties, "PropertiesChanged") ||
            !dbus_message_has_path(message, state.session.c_str()))
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        DBusMessageIter iter, entries, entry;
        const char* interface = nullptr;
        if (!dbus_message_iter_init(message, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING)
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        dbus_message_iter_get_basic(&iter, &interface);
        if (std::strcmp(interface, kSession) != 0 || !dbus_message_iter_next(&iter) ||
            dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        bool value = false, given = false, reread = false;
        for (dbus_message_iter_recurse(&iter, &entries); dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
             dbus_message_iter_next(&entries)) {
            const char* name = nullptr;
            dbus_message_iter_recurse(&entries, &entry);
            if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
            dbus_message_iter_get_basic(&entry, &name);
            if (std::strcmp(name, kLockedHint) == 0 && dbus_message_iter_next(&entry)) given = VariantBoolean(&entry, &value);
        }
        if (dbus_message_iter_next(&iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY) {
            for (dbus_message_iter_recurse(&iter, &entries); dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRING;
                 dbus_message_iter_next(&entries)) {
                const char* name = nullptr;
                dbus_message_iter_get_basic(&entries, &name);
                reread = reread || std::strcmp(name, kLockedHint) == 0;
            }
        }
        if (given) {
            state.Report(value);
        } else if (reread) {
            state.ReadLockedHint();
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    // Replies and signals are handled once the bus's queue is read, from the main loop.
    static void DispatchStatus(DBusConnection*, DBusDispatchStatus status, void* data) {
        auto& state = *static_cast<State*>(data);
        if (status == DBUS_DISPATCH_DATA_REMAINS && !state.dispatchSource) state.dispatchSource = g_idle_add(&Dispatch, &state);
    }

    static gboolean Dispatch(gpointer data) {
        auto& state = *static_cast<State*>(data);
        state.dispatchSource = 0;
        while (state.bus && dbus_connection_dispatch(state.bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        return G_SOURCE_REMOVE;
    }
};

SessionLockWatch::SessionLockWatch(std::function<void(bool locked)> changed) : state_(std::make_unique<State>()) {
    state_->changed = std::move(changed);
    state_->Connect();
}

SessionLockWatch::~SessionLockWatch() { state_->Disconnect(); }

}  // namespace xdg
