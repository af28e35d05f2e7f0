#include "platform/xdg/SessionLockWatch.h"

#include <unistd.h>

#include <gio/gio.h>

namespace xdg {
namespace {

constexpr char kLogin[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSession[] = "org.freedesktop.login1.Session";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

}  // namespace

// One reference is the watch's, one each callback's still to come (calls in flight, the
// signal subscription until its destroy notice).
struct SessionLockWatch::State {
    std::function<void(bool)> changed;
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    int references = 1;
    bool locked = false, known = false;
    bool byProcess = true;  // the session is asked for by this process's id first

    State* Ref() {
        ++references;
        return this;
    }
    static void Unref(gpointer data) {
        auto* state = static_cast<State*>(data);
        if (--state->references > 0) return;
        g_object_unref(state->cancellable);
        if (state->bus) g_object_unref(state->bus);
        delete state;
    }
    bool Gone() const { return !changed; }

    void Report(bool nowLocked) {
        if (known && nowLocked == locked) return;
        known = true;
        locked = nowLocked;
        changed(locked);
    }

    void Call(const char* path, const char* interface, const char* method, GVariant* parameters, const GVariantType* reply,
              GAsyncReadyCallback done) {
        // A system without logind is not asked to start one.
        g_dbus_connection_call(bus, kLogin, path, interface, method, parameters, reply, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                               cancellable, done, Ref());
    }

    // The session's object: the one this process belongs to, else the user's display session
    // (for a program started from outside the session, by a service manager for example).
    void FindSession() {
        if (byProcess) {
            Call(kManagerPath, kManager, "GetSessionByPID", g_variant_new("(u)", guint32(getpid())), G_VARIANT_TYPE("(o)"),
                 &State::SessionFound);
        } else {
            Call(kManagerPath, kManager, "GetSession", g_variant_new("(s)", "auto"), G_VARIANT_TYPE("(o)"),
                 &State::SessionFound);
        }
    }

    void Follow(const char* path) {
        // Subscribed before the value is read, so that no change between the two goes unseen.
        subscription = g_dbus_connection_signal_subscribe(bus, kLogin, kProperties, "PropertiesChanged", path, kSession,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, &State::PropertiesChanged, Ref(),
                                                          &State::Unref);
        ReadLockedHint(path);
    }

    void ReadLockedHint(const char* path) {
        Call(path, kProperties, "Get", g_variant_new("(ss)", kSession, "LockedHint"), G_VARIANT_TYPE("(v)"),
             &State::LockedHintRead);
    }

    // Each callback first takes its result, then gives up its reference; a watch that has gone
    // meanwhile hears nothing.
    static GVariant* Finish(GObject* source, GAsyncResult* result, State* state) {
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply && state->Gone()) {
            g_variant_unref(reply);
            return nullptr;
        }
        return reply;
    }

    static void BusFound(GObject*, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<State*>(data);
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        if (bus && !state->Gone()) {
            g_dbus_connection_set_exit_on_close(bus, false);  // a restarted system bus does not end the program
            state->bus = bus;
            state->FindSession();
        } else if (bus) {
            g_object_unref(bus);
        }
        Unref(state);
    }

    static void SessionFound(GObject* source, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (GVariant* reply = Finish(source, result, state)) {
            const char* path = nullptr;
            g_variant_get(reply, "(&o)", &path);
            state->Follow(path);
            g_variant_unref(reply);
        } else if (state->byProcess && !state->Gone() && !g_cancellable_is_cancelled(state->cancellable)) {
            state->byProcess = false;
            state->FindSession();
        }
        Unref(state);
    }

    static void LockedHintRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (GVariant* reply = Finish(source, result, state)) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) state->Report(g_variant_get_boolean(value));
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        Unref(state);
    }

    // (interface, changed properties, invalidated properties): logind sends the new value
    // with the change; a value only invalidated is read again.
    static void PropertiesChanged(GDBusConnection*, const char*, const char* path, const char*, const char*,
                                  GVariant* parameters, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (state->Gone() || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        GVariant* invalidated = g_variant_get_child_value(parameters, 2);
        gboolean locked = false;
        const char** names = g_variant_get_strv(invalidated, nullptr);
        bool reread = false;
        for (const char** name = names; *name; ++name) reread = reread || g_str_equal(*name, "LockedHint");
        g_free(names);
        if (g_variant_lookup(changed, "LockedHint", "b", &locked)) {
            state->Report(locked);
        } else if (reread) {
            state->ReadLockedHint(path);
        }
        g_variant_unref(changed);
        g_variant_unref(invalidated);
    }
};

SessionLockWatch::SessionLockWatch(std::function<void(bool locked)> changed) : state_(new State) {
    state_->changed = std::move(changed);
    g_bus_get(G_BUS_TYPE_SYSTEM, state_->cancellable, &State::BusFound, state_->Ref());
}

SessionLockWatch::~SessionLockWatch() {
    state_->changed = {};
    g_cancellable_cancel(state_->cancellable);
    if (state_->subscription) g_dbus_connection_signal_unsubscribe(state_->bus, state_->subscription);
    State::Unref(state_);
}

}  // namespace xdg
