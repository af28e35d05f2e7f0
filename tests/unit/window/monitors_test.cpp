// Several monitors: the pull-back rule on the monitor that holds the window's centre, else on
// the nearest one; monitors that come, go, move or change size; a monitor of another pixel ratio.
#include "FormFixture.h"

using Calls = std::vector<std::string>;
using Monitor = Platform::Monitor;
using enum MenuItemId;

namespace {

// Beside a 1920 x 1080 primary monitor at (0, 0).
const std::vector<Monitor> kNone{};
const std::vector<Monitor> kRightOf{{1920, 0, 1280, 720}};
const std::vector<Monitor> kLeftOfLower{{-1280, 200, 1280, 720}};
const std::vector<Monitor> kAbove{{0, -1080, 1920, 1080}};
const std::vector<Monitor> kSmallAfterAGap{{2020, 100, 800, 600}};

}  // namespace

// A window of 158 x 374 (centre 79, 187 from its corner) on its first activation.
TEST_F(FormTest, KeepOnScreenUsesTheMonitorHoldingTheCentreElseTheNearestOne) {
    struct Case {
        const char* layout;
        const std::vector<Monitor>& others;
        int left, top, wantLeft, wantTop;
    } cases[] = {
        {"right of", kRightOf, 2300, 260, 2300, 260},   // a place on the second monitor is kept
        {"right of", kRightOf, 3150, 260, 3042, 260},   // off its right edge: flush with it
        {"right of", kRightOf, 2300, 600, 2300, 346},   // below it, nearer to it than to the primary one
        {"right of", kRightOf, 1841, 300, 1762, 300},   // centre on the seam, inside neither: the primary one
        {"right of", kRightOf, 1842, 300, 1842, 300},   // a pixel on: inside the second, hanging over the seam
        {"left of, lower", kLeftOfLower, -700, 300, -700, 300},
        {"left of, lower", kLeftOfLower, -700, 0, -700, 200},       // above its top edge
        {"left of, lower", kLeftOfLower, -1400, 300, -1280, 300},   // off its left edge
        {"left of, lower", kLeftOfLower, -700, 800, -700, 546},     // below it
        {"above", kAbove, 500, -600, 500, -600},
        {"above", kAbove, 500, -1300, 500, -1080},
        {"above", kAbove, 500, -187, 500, 0},  // centre on the seam: the primary one
        {"after a gap", kSmallAfterAGap, 1900, 300, 2020, 300},  // in the gap, nearer the small one
        {"after a gap", kSmallAfterAGap, 1880, 300, 1762, 300},  // in the gap, nearer the primary one
        {"after a gap", kSmallAfterAGap, 2900, 700, 2662, 326},  // beyond its corner: into the corner
        {"after a gap", kSmallAfterAGap, 2100, -300, 2100, 100},
        {"one monitor", kNone, 2300, 260, 1762, 260},
        {"one monitor", kNone, -700, 300, 0, 300},
    };
    for (const auto& c : cases) {
        platform.others = c.others;
        TFrm1& f = CreateAt(c.left, c.top);
        f.FormActivate();
        EXPECT_EQ(f.Left(), c.wantLeft) << c.layout << " " << c.left << "," << c.top;
        EXPECT_EQ(f.Top(), c.wantTop) << c.layout << " " << c.left << "," << c.top;
    }
}

// A second monitor that does not hold the centre changes nothing where one monitor alone
// would pull the window back onto the primary one.
TEST_F(FormTest, OneMonitorResultsStayWithAMonitorElsewhere) {
    struct Case { int left, top, wantLeft, wantTop; } cases[] = {
        {500, -200, 500, 0}, {500, -180, 500, -180}, {500, 893, 500, 706}, {500, 892, 500, 892},
        {-79, 300, 0, 300},  {-78, 300, -78, 300},   {1841, 300, 1762, 300}, {1840, 300, 1840, 300},
        {-5000, 5000, 0, 706},
    };
    for (const auto& layout : {kRightOf, kSmallAfterAGap}) {
        for (const auto& c : cases) {
            platform.others = layout;
            TFrm1& f = CreateAt(c.left, c.top);
            f.FormActivate();
            EXPECT_EQ(f.Left(), c.wantLeft) << c.left << "," << c.top;
            EXPECT_EQ(f.Top(), c.wantTop) << c.left << "," << c.top;
        }
    }
}

TEST_F(FormTest, ARestoredPlaceOnASecondMonitorIsKeptOnlyWhileThatMonitorIsThere) {
    struct Case {
        const std::vector<Monitor>& others;
        int wantLeft;
    } cases[] = {{kRightOf, 2300}, {kNone, 1762}};
    for (const auto& c : cases) {
        platform.others = c.others;
        WriteIni("[Position]\nLeft=2300\nTop=260\n");
        TFrm1& f = Create();
        f.FormActivate();
        EXPECT_EQ(f.Left(), c.wantLeft);
        EXPECT_EQ(f.Top(), 260);
        f.FormCloseQuery();
        EXPECT_NE(ReadIni().find("[Position]\nLeft=" + std::to_string(c.wantLeft) + "\nTop=260\n"), std::string::npos);
    }
}

// The monitors are read once per change; the window moves only when its centre is off
// every monitor that is left, onto the one nearest to it.
TEST_F(FormTest, AMonitorRemovedShrunkMovedOrAddedPullsTheWindowOntoTheNearestMonitor) {
    struct Case {
        const char* change;
        int left, top;
        std::vector<Monitor> after;
        Calls want;
    } cases[] = {
        {"removed", 2300, 260, {}, {"SetBounds(1762,260,158,374)"}},
        {"shrunk", 2900, 200, {{1920, 0, 800, 600}}, {"SetBounds(2562,200,158,374)"}},
        {"shrunk, the centre still on it", 2300, 300, {{1920, 0, 800, 600}}, {}},  // hangs off its bottom
        {"moved up", 2300, 260, {{1920, -600, 1280, 720}}, {"SetBounds(2300,-254,158,374)"}},
        {"moved left of the primary", 2300, 260, {{-1280, 0, 1280, 720}}, {"SetBounds(1762,260,158,374)"}},
        {"made larger", 2300, 260, {{1920, 0, 2560, 1440}}, {}},
        {"another added", 3300, 260, {{1920, 0, 1280, 720}, {3200, 0, 1920, 1080}}, {}},
        {"removed, the window on the primary", 500, 300, {}, {}},
    };
    for (const auto& c : cases) {
        platform.others = kRightOf;
        TFrm1& f = CreateAt(c.left, c.top);
        f.FormActivate();
        platform.Take();
        platform.others = c.after;
        const int reads = platform.screenReads;
        f.MonitorsChanged();
        EXPECT_EQ(platform.screenReads, reads + 1);
        EXPECT_EQ(platform.Take(), c.want) << c.change;
        f.FormActivate();  // later activations use what was read
        EXPECT_EQ(platform.screenReads, reads + 1);
    }
}

// On a monitor of another pixel ratio the figure keeps its size in its own pixels: restored
// there from its saved corner, carried there around its centre. The saved scale is the figure's.
TEST_F(FormTest, TheWindowTakesThePixelRatioOfItsMonitor) {
    platform.others = {{1920, 0, 2560, 1440, 2.0}};
    WriteIni("[Position]\nLeft=2300\nTop=260\n");
    TFrm1& f = Create();
    EXPECT_EQ((std::array{f.Left(), f.Top(), f.Width(), f.Height()}), (std::array{2300, 260, 316, 748}));
    f.FormActivate();
    platform.Take();
    f.Tmr1Timer();
    EXPECT_EQ(platform.Take(), (Calls{"Present(316,748)"}));
    EXPECT_EQ(f.Figure().Buf1().width, 632) << "the back buffer fits the largest window at that ratio";

    f.FormMoved(500, 300);  // dragged onto the primary monitor, ratio 1
    f.MonitorsChanged();
    EXPECT_EQ(platform.Take(), (Calls{"HideImage", "SetBounds(579,487,158,374)"}));
    f.Tmr1Timer();
    EXPECT_EQ(platform.Take(), (Calls{"Present(158,374)", "ShowImage"}));
    f.MenuClick(N74);  // 50 %
    f.FormMoved(2400, 500);
    f.MonitorsChanged();
    EXPECT_EQ(f.Width(), 158);
    EXPECT_EQ(f.Height(), 374);
    EXPECT_EQ(f.Left(), 2400 - 39);
    f.MonitorsChanged();  // the same ratio again: nothing changes
    EXPECT_EQ(f.Width(), 158);
    f.FormCloseQuery();
    EXPECT_NE(ReadIni().find("[Scale]\nValue=0.5\n"), std::string::npos) << ReadIni();
}

// A compositor may tell the true ratio only once the window is up (KWin at 1.5: its integer
// scale 2 first, then 1, then 1.5): until the window is first shown each correction sizes it
// from its corner, so a first-run or saved place stays where it was put; once shown, a change
// keeps the centre.
TEST_F(FormTest, ARatioCorrectedBeforeTheWindowIsShownKeepsItsCorner) {
    struct Case {
        const char* ini;
        int left, top;
    } cases[] = {{"", 1388, 758}, {"[Position]\nLeft=1428\nTop=852\n", 1428, 852}};
    for (const auto& c : cases) {
        WriteIni(c.ini);
        platform.screen = {2880, 1620, 2.0};
        TFrm1& f = Create();
        for (const double ratio : {1.0, 1.5}) {
            platform.screen.pixelRatio = ratio;
            f.MonitorsChanged();
        }
        EXPECT_EQ((std::array{f.Left(), f.Top(), f.Width(), f.Height()}), (std::array{c.left, c.top, 237, 561})) << c.ini;
        f.FormActivate();
        platform.screen.pixelRatio = 1.0;
        f.MonitorsChanged();
        EXPECT_EQ((std::array{f.Left(), f.Top(), f.Width(), f.Height()}), (std::array{c.left + 39, c.top + 93, 158, 374}));
        f.FormCloseQuery();
        EXPECT_NE(ReadIni().find("[Position]\nLeft=" + std::to_string(c.left + 39) + "\nTop=" + std::to_string(c.top + 93) + "\n"),
                  std::string::npos);
    }
}
