#include "platform/wayland/FileChooser.h"

#include <cstring>
#include <memory>
#include <string_view>

#include <gio/gio.h>
#include <glib.h>

#include "platform/xdg/ExecutablePath.h"

namespace wayland {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";

// The local path a file:// URI names; nullopt for any other kind.
std::optional<std::string> LocalPath(const char* uri) {
    gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
    if (!path) return std::nullopt;
    std::string local = path;
    g_free(path);
    return local;
}

// What the portal's Request answers: whether it was an answer at all (false: the portal
// did not answer the call), and if so the chosen path (nullopt: cancelled).
struct PortalAnswer {
    bool answered = false;
    std::optional<std::string> path;
};

struct Waiting {
    GMainLoop* loop = nullptr;
    bool done = false;
    std::uint32_t response = 2;
    std::optional<std::string> path;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &waiting->response, &results);
    const gchar** uris = nullptr;
    if (waiting->response == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0])
        waiting->path = LocalPath(uris[0]);
    g_free(uris);
    g_variant_unref(results);
    waiting->done = true;
    g_main_loop_quit(waiting->loop);
}

// OpenFile on the desktop portal, waiting in a loop of the main context (the figure goes on
// meanwhile) for the Response of its Request. The Request's path is known before the call
// (the sender's name and our token), so its answer cannot come before we listen.
PortalAnswer AskPortal(const std::string& title, const std::string& filterCaption, bool directory) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return {};
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without its ':'
    for (char& c : sender)
        if (c == '.') c = '_';
    static unsigned counter = 0;
    const std::string token = "figurine" + std::to_string(++counter);
    const std::string request = std::string(kPortalPath) + "/request/" + sender + "/" + token;

    Waiting waiting;
    waiting.loop = g_main_loop_new(nullptr, FALSE);
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, kPortal, "org.freedesktop.portal.Request", "Response", request.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, OnResponse, &waiting, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (directory) {
        g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    } else {  // one filter that takes every file, named as the caller names it
        g_variant_builder_add(&options, "{sv}", "filters",
                              g_variant_new_parsed("[(%s, [(uint32 0, '*')])]", filterCaption.c_str()));
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kFileChooser, "OpenFile",
                                                  g_variant_new("(ssa{sv})", "", title.c_str(), &options),
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    PortalAnswer answer;
    if (reply) {
        g_variant_unref(reply);
        if (!waiting.done) g_main_loop_run(waiting.loop);
        answer.answered = waiting.response != 2;  // 2: the portal gave up (no backend for it)
        answer.path = waiting.path;
    } else {
        g_error_free(error);  // no portal, or none with a file chooser
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_main_loop_unref(waiting.loop);
    g_object_unref(bus);
    return answer;
}

// This program's own dialog, run as a child on the session's Wayland display.
struct Child {
    GMainLoop* loop = nullptr;
    std::string output;
    int status = -1;
    int open = 2;  // the output pipe and the child itself
};

gboolean ReadChild(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* child = static_cast<Child*>(data);
    char buffer[4096];
    gsize got = 0;
    const GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, nullptr);
    child->output.append(buffer, got);
    if (status == G_IO_STATUS_NORMAL || status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
    if (--child->open == 0) g_main_loop_quit(child->loop);
    return G_SOURCE_REMOVE;
}

std::optional<std::string> AskOwnDialog(const char* mode, const std::string& caption) {
    const std::string program = xdg::OwnExecutablePath();
    const std::string option = std::string("--file-dialog=") + mode;
    gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(option.c_str()),
                     const_cast<gchar*>(caption.c_str()), nullptr};
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "QT_QPA_PLATFORM", "wayland", FALSE);
    GPid pid = 0;
    gint out = -1;
    const gboolean started = g_spawn_async_with_pipes(nullptr, argv, env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                                      &pid, nullptr, &out, nullptr, nullptr);
    g_strfreev(env);
    if (!started) return std::nullopt;
    Child child;
    child.loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel* channel = g_io_channel_unix_new(out);
    g_io_channel_set_encoding(channel, nullptr, nullptr);
    g_io_channel_set_close_on_unref(channel, TRUE);
    g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), ReadChild, &child);
    g_child_watch_add(
        pid,
        [](GPid pid, gint status, gpointer data) {
            auto* child = static_cast<Child*>(data);
            child->status = status;
            g_spawn_close_pid(pid);
            if (--child->open == 0) g_main_loop_quit(child->loop);
        },
        &child);
    g_main_loop_run(child.loop);
    g_io_channel_unref(channel);
    g_main_loop_unref(child.loop);
    const std::size_t end = child.output.find('\0');
    if (!g_spawn_check_wait_status(child.status, nullptr) || end == std::string::npos) return std::nullopt;
    return child.output.substr(0, end);
}

}  // namespace

std::optional<std::string> ChooseFile(const std::string& filterCaption) {
    if (PortalAnswer answer = AskPortal("Open", filterCaption, false); answer.answered) return answer.path;
    return AskOwnDialog("file", filterCaption);
}

std::optional<std::string> ChooseFolder(const std::string& caption) {
    if (PortalAnswer answer = AskPortal(caption, "", true); answer.answered) return answer.path;
    return AskOwnDialog("folder", caption);
}

}  // namespace wayland
