#include "platform/wayland/WaylandMain.h"

#include <cstdio>
#include <stdexcept>

#include <glib.h>

#include "EmbeddedAssets.h"
#include "platform/wayland/Connection.h"
#include "platform/wayland/WaylandPlatform.h"
#include "window/Unit1.h"

extern TFrm1* Frm1;

namespace wayland {

int RunFigure() {
    try {
        Connection connection;
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        {
            WaylandPlatform platform(connection);
            connection.AttachToMainLoop();
            TFrm1 form(platform, figure::DecodeSheetBmp(assets::SpriteSheet()));
            Frm1 = &form;
            platform.Attach(form, loop);
            g_main_loop_run(loop);
            platform.Detach();
            Frm1 = nullptr;
        }
        g_main_loop_unref(loop);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "figurine: %s\n", error.what());
        return 1;
    }
}

}  // namespace wayland
