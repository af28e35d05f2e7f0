// A picture of KWin's whole workspace for tests, as a binary PPM on standard output, through
// KWin's screenshot interface on the session bus (which KWin answers only for a program a
// desktop entry names with org.kde.KWin.ScreenShot2 in X-KDE-DBUS-Restricted-Interfaces).
// Device pixels, without the pointer.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace {

// QImage's formats that KWin hands out for the workspace: 32-bit words 0xAARRGGBB in the
// machine's order (4: RGB32, 5: ARGB32, 6: ARGB32 premultiplied).
bool WordFormat(std::uint32_t format) { return format == 4 || format == 5 || format == 6; }

int Fail(const char* what, GError* error = nullptr) {
    std::fprintf(stderr, "%s%s%s\n", what, error ? ": " : "", error ? error->message : "");
    if (error) g_error_free(error);
    return 1;
}

}  // namespace

int main() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) return Fail("no session bus", error);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return Fail("no pipe");
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&pipeEnds[1], 1);  // takes the write end
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
        g_variant_new("(a{sv}h)", &options, 0), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 10000, fds, nullptr,
        nullptr, &error);
    g_object_unref(fds);  // closes our copy of the write end: the pipe ends when KWin has written
    if (!reply) return Fail("CaptureWorkspace failed", error);
    GVariant* results = g_variant_get_child_value(reply, 0);
    std::uint32_t width = 0, height = 0, stride = 0, format = 0;
    g_variant_lookup(results, "width", "u", &width);
    g_variant_lookup(results, "height", "u", &height);
    g_variant_lookup(results, "stride", "u", &stride);
    g_variant_lookup(results, "format", "u", &format);
    g_variant_unref(results);
    g_variant_unref(reply);
    if (!WordFormat(format) || stride < width * 4) return Fail(("an image format not read here: " + std::to_string(format)).c_str());

    std::vector<unsigned char> data(std::size_t(stride) * height);
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = read(pipeEnds[0], data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("the picture ended early");
        got += std::size_t(n);
    }
    close(pipeEnds[0]);

    std::printf("P6\n%u %u\n255\n", width, height);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* words = reinterpret_cast<const std::uint32_t*>(data.data() + std::size_t(y) * stride);
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = (words[x] >> 16) & 0xff;
            row[3 * x + 1] = (words[x] >> 8) & 0xff;
            row[3 * x + 2] = words[x] & 0xff;
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
