#include "platform/wayland/WaylandMain.h"

#include <cstdio>
#include <stdexcept>

#include <glib.h>

#include "EmbeddedAssets.h"
#include "platform/wayland/Connection.h"
#include "platform/wayland/WaylandPlatform.h"
#include "platform/xdg/DisplayProbe.h"
#include "window/CommandLine.h"
#include "window/Unit1.h"

namespace wayland {

int RunFigure(const std::string& program, const std::string& why, TFrm1*& frm1) {
    if (const std::optional<std::string> unreachable = UnreachableWaylandDisplay()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), cli::NoDisplayMessage(*unreachable).c_str());
        return cli::kExitNoDisplay;
    }
    std::unique_ptr<Connection> connection;
    try {
        connection = std::make_unique<Connection>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), cli::NoDisplayMessage(error.what()).c_str());
        return cli::kExitNoDisplay;
    }
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
        WaylandPlatform platform(*connection);
        connection->AttachToMainLoop();
        TFrm1 form(platform, figure::DecodeSheetBmp(assets::SpriteSheet()));
        frm1 = &form;
        platform.Attach(form, loop);
        g_main_loop_run(loop);
        platform.Detach();
        frm1 = nullptr;
    }
    g_main_loop_unref(loop);
    return cli::kExitOk;
}

}  // namespace wayland

// The entry of the carried module figurine-wayland.so, found by name.
extern "C" int figurine_run_wayland_front_end(const char* program, const char* why, TFrm1** frm1) {
    return wayland::RunFigure(program, why, *frm1);
}
