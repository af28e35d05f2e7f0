#include <optional>

#include <gtest/gtest.h>

#include "platform/wayland/GrabOrigin.h"

using wayland::GrabMotion;
using wayland::GrabOrigin;
using wayland::TellGrabOrigin;

namespace {

// A drag: the pointer travelled `travel`, the surface followed by `moved` so far (it lags
// behind by whatever the compositor has not applied yet). Each compositor reports the
// position the pointer has on the surface counted its own way.
GrabMotion Reported(GrabOrigin counting, int movedX, int movedY, int travelX, int travelY, bool relative, double ratio = 1.0) {
    GrabMotion m;
    m.movedX = movedX;
    m.movedY = movedY;
    m.driftX = counting == GrabOrigin::Current ? travelX - movedX : travelX;
    m.driftY = counting == GrabOrigin::Current ? travelY - movedY : travelY;
    if (relative) m.travel = GrabMotion::Travel{double(travelX), double(travelY)};
    m.ratio = ratio;
    return m;
}

TEST(GrabOrigin, EachCompositorsCountingIsToldApart) {
    struct Case {
        const char* what;
        GrabOrigin counting;
        int movedX, movedY, travelX, travelY;
        bool relative;
        double ratio;
        GrabOrigin told;
    };
    const Case cases[] = {
        {"too little moved yet", GrabOrigin::AtPress, 7, 0, 7, 0, true, 1.0, GrabOrigin::Unknown},
        {"too little at scale 2", GrabOrigin::Current, 10, 4, 12, 4, true, 2.0, GrabOrigin::Unknown},
        {"sway, relative motion", GrabOrigin::AtPress, 40, 0, 40, 0, true, 1.0, GrabOrigin::AtPress},
        {"KWin, relative motion", GrabOrigin::Current, 40, 0, 40, 0, true, 1.0, GrabOrigin::Current},
        {"sway, up and left", GrabOrigin::AtPress, -30, -25, -32, -26, true, 1.0, GrabOrigin::AtPress},
        {"KWin, up and left at 1.5", GrabOrigin::Current, -30, -25, -32, -26, true, 1.5, GrabOrigin::Current},
        // The pointer far ahead of the surface (large steps between events): the sizes alone
        // take KWin's counting for sway's; the relative motion does not.
        {"KWin, pointer far ahead", GrabOrigin::Current, 30, 0, 50, 0, true, 1.0, GrabOrigin::Current},
        {"sway, pointer far ahead", GrabOrigin::AtPress, 30, 0, 50, 0, true, 1.0, GrabOrigin::AtPress},
        // Without relative motion, by the sizes: right while the pointer keeps close to the surface.
        {"sway, no relative motion", GrabOrigin::AtPress, 40, 10, 42, 10, false, 1.0, GrabOrigin::AtPress},
        {"KWin, no relative motion", GrabOrigin::Current, 40, 10, 42, 10, false, 1.0, GrabOrigin::Current},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TellGrabOrigin(Reported(c.counting, c.movedX, c.movedY, c.travelX, c.travelY, c.relative, c.ratio)), c.told)
            << c.what;
    }
}

}  // namespace
