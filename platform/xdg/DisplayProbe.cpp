#include "platform/xdg/DisplayProbe.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::optional<std::string> UnreachableX(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) return std::nullopt;
    if (error == XCB_CONN_CLOSED_PARSE_ERR) return "DISPLAY=" + display + " names no display";
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN) return "DISPLAY=" + display + " names a screen the server lacks";
    return "the X server at DISPLAY=" + display + " does not answer or refuses the connection";
}

// The compositor's socket: an absolute WAYLAND_DISPLAY, else one in XDG_RUNTIME_DIR.
std::optional<std::string> UnreachableWayland(const std::string& name) {
    std::string path = name;
    if (!name.starts_with('/')) {
        const std::string runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty()) return "WAYLAND_DISPLAY=" + name + " but XDG_RUNTIME_DIR is not set";
        path = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return "the Wayland socket path " + path + " is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(fd);
    if (connected) return std::nullopt;
    return "no Wayland compositor at " + path + " (" + std::strerror(error) + ")";
}

}  // namespace

std::optional<std::string> UnreachableDisplay() {
    const std::string platform = Variable("QT_QPA_PLATFORM");
    if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland")) return std::nullopt;
    const std::string x = Variable("DISPLAY"), wayland = Variable("WAYLAND_DISPLAY");
    if (platform.starts_with("wayland")) return UnreachableWayland(wayland.empty() ? "wayland-0" : wayland);
    if (!x.empty()) return UnreachableX(x);
    if (!wayland.empty()) return UnreachableWayland(wayland);
    return std::string("neither DISPLAY nor WAYLAND_DISPLAY is set");
}
