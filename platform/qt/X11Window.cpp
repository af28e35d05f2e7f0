#include "platform/qt/X11Window.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "platform/x11/WindowBox.h"

namespace x11 {
namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen named by DISPLAY (":0.1" is screen 1), whose root and compositor selection
// apply; it stays the same for the whole run.
xcb_screen_t* DefaultScreen(xcb_connection_t* c, int* number) {
    static const int screen = [] {
        const char* display = std::getenv("DISPLAY");
        if (!display) return 0;
        const std::string d(display);
        const auto dot = d.rfind('.'), colon = d.rfind(':');
        return dot != std::string::npos && colon != std::string::npos && dot > colon ? std::atoi(d.c_str() + dot + 1) : 0;
    }();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    *number = screen;
    return it.data;
}

// Atoms are the server's and never change: each name is asked for once.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    static std::map<std::string, xcb_atom_t, std::less<>> known;
    if (const auto it = known.find(std::string_view(name)); it != known.end()) return it->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (atom != XCB_ATOM_NONE) known.emplace(name, atom);
    return atom;
}

constexpr std::uint32_t kStateRemove = 0;      // _NET_WM_STATE_REMOVE
constexpr std::uint32_t kStateAdd = 1;         // _NET_WM_STATE_ADD
constexpr std::uint32_t kFromApplication = 1;  // source indication: a normal application

// Adds states to _NET_WM_STATE of a window that is not mapped yet (Qt merges its own later).
void AddStates(xcb_connection_t* c, xcb_window_t id, std::initializer_list<xcb_atom_t> states) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), std::data(states));
}

// A client message about the window to the root, which the window manager acts on.
void AskWindowManager(xcb_connection_t* c, xcb_window_t id, xcb_atom_t type, std::initializer_list<std::uint32_t> data) {
    int number = 0;
    xcb_screen_t* screen = DefaultScreen(c, &number);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

}  // namespace

bool Available() { return Connection() != nullptr; }

void SkipTaskbarAndPager(QWindow* window, bool mapped) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t skipTaskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = Atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (!mapped)
        AddStates(c, id, {skipTaskbar, skipPager});
    else
        AskWindowManager(c, id, Atom(c, "_NET_WM_STATE"), {kStateAdd, skipTaskbar, skipPager, kFromApplication});
    xcb_flush(c);
}

void ShowOnEveryDesktop(QWindow* window, bool mapped) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = Atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t sticky = Atom(c, "_NET_WM_STATE_STICKY");
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    if (!mapped) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
        AddStates(c, id, {sticky});
    } else {
        AskWindowManager(c, id, desktop, {kAllDesktops, kFromApplication});
        AskWindowManager(c, id, Atom(c, "_NET_WM_STATE"), {kStateAdd, sticky, 0, kFromApplication});
    }
    xcb_flush(c);
}

void SetOpacity(QWindow* window, unsigned char alpha) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const std::uint32_t value = alpha * 0x01010101u;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), Atom(c, "_NET_WM_WINDOW_OPACITY"),
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
}

bool StartWindowManagerMove(QWindow* window, QPoint rootPos) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return false;
    int number = 0;
    xcb_screen_t* screen = DefaultScreen(c, &number);
    const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
    // Only a window manager that lists the request in _NET_SUPPORTED runs a move loop.
    xcb_get_property_reply_t* supported = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool offered = false;
    if (supported && supported->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported));
        const int count = xcb_get_property_value_length(supported) / 4;
        for (int i = 0; i < count && !offered; ++i) offered = atoms[i] == moveResize;
    }
    std::free(supported);
    if (!offered) return false;
    // The window manager can only take the pointer once this client lets it go.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    AskWindowManager(c, xcb_window_t(window->winId()), moveResize,
                     {std::uint32_t(rootPos.x()), std::uint32_t(rootPos.y()), 8 /* _NET_WM_MOVERESIZE_MOVE */,
                      1 /* the left button */, kFromApplication});
    xcb_flush(c);
    return true;
}

void Configure(QWindow* window, QRect root) {
    xcb_connection_t* c = Connection();
    const auto box = ToWindowBox(root.x(), root.y(), root.width(), root.height());
    if (!c || !window || !box) return;
    constexpr std::uint32_t kUserPosition = 1, kUserSize = 2, kGravity = 512, kStaticGravity = 10;
    const auto x = std::uint32_t(std::int32_t(box->x)), y = std::uint32_t(std::int32_t(box->y));
    std::uint32_t hints[18] = {kUserPosition | kUserSize | kGravity, x, y, box->width, box->height};
    hints[17] = kStaticGravity;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const std::uint32_t values[] = {x, y, box->width, box->height};
    xcb_configure_window(c, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c);
}

std::optional<QPoint> RootPosition(QWindow* window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return std::nullopt;
    int number = 0;
    xcb_screen_t* screen = DefaultScreen(c, &number);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), screen->root, 0, 0), nullptr);
    if (!reply) return std::nullopt;
    const QPoint position(reply->dst_x, reply->dst_y);
    std::free(reply);
    return position;
}

std::optional<QPoint> PointerPosition() {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    int number = 0;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, DefaultScreen(c, &number)->root), nullptr);
    if (!reply) return std::nullopt;
    const QPoint position(reply->root_x, reply->root_y);
    std::free(reply);
    return position;
}

bool Unmapped(QWindow* window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return false;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    const bool unmapped = reply && reply->map_state == XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return unmapped;
}

void MapAgain(QWindow* window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    xcb_map_window(c, xcb_window_t(window->winId()));
    xcb_flush(c);
}

std::vector<QRect> Monitors() {
    std::vector<QRect> found;
    xcb_connection_t* c = Connection();
    if (!c) return found;
    int number = 0;
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, DefaultScreen(c, &number)->root, 1), nullptr);
    if (!reply) return found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
        const QRect area(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary)
            found.insert(found.begin(), area);
        else
            found.push_back(area);
    }
    std::free(reply);
    return found;
}

bool MonitorsChangedEvent(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t") return false;
    xcb_connection_t* c = Connection();
    const xcb_query_extension_reply_t* randr = c ? xcb_get_extension_data(c, &xcb_randr_id) : nullptr;
    if (!randr || !randr->present) return false;
    const auto type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F;
    return type == randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randr->first_event + XCB_RANDR_NOTIFY;
}

std::uint32_t CompositorSelection() {
    xcb_connection_t* c = Connection();
    if (!c) return XCB_ATOM_NONE;
    int number = 0;
    DefaultScreen(c, &number);
    return Atom(c, ("_NET_WM_CM_S" + std::to_string(number)).c_str());
}

bool WindowStateChangedEvent(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    xcb_connection_t* c = Connection();
    return c && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == Atom(c, "_NET_WM_STATE");
}

void DropAttentionState(QWindow* window) {
    xcb_connection_t* c = Connection();
    if (!c || !window) return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t attention = Atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    bool marked = false;
    if (reply && reply->format == 32) {
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const auto* end = states + xcb_get_property_value_length(reply) / 4;
        marked = std::find(states, end, attention) != end;
    }
    std::free(reply);
    if (!marked) return;
    AskWindowManager(c, id, Atom(c, "_NET_WM_STATE"), {kStateRemove, attention, 0, kFromApplication});
    xcb_flush(c);
}

std::optional<bool> FocusBackAfterGrab(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t") return std::nullopt;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_FOCUS_IN) return std::nullopt;
    return reinterpret_cast<const xcb_focus_in_event_t*>(event)->mode == XCB_NOTIFY_MODE_UNGRAB;
}

}  // namespace x11
