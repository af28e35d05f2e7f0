#include "FormFixture.h"

using Calls = std::vector<std::string>;
using enum MenuItemId;

TEST_F(FormTest, TheWindowSystemsReportsBecomeThePositionAndTheFormsOwnMovesGoOutOnce) {
    TFrm1& f = CreateAt(500, 300);
    f.FormMoved(-300, 20);  // a window manager's move: taken as it is, nothing asked in return
    EXPECT_EQ(f.Left(), -300);
    EXPECT_EQ(f.Top(), 20);
    EXPECT_TRUE(platform.Take().empty());
    f.FormDragged(640, 410);  // a drag the program carries out
    EXPECT_EQ(platform.Take(), (Calls{"SetBounds(640,410,158,374)"}));
    EXPECT_EQ(f.Left(), 640);
    f.FormMoved(600, 400);  // an earlier step reported late: the report wins until the next one
    f.FormMoved(640, 410);
    EXPECT_EQ(f.Left(), 640);
    EXPECT_TRUE(platform.Take().empty());
}

// The platform first reports where the window now lies from the new primary monitor's corner,
// then the change; the form reads the monitor once and pulls the window onto it.
TEST_F(FormTest, APrimaryMonitorChangeIsReadOnceAndPullsTheWindowOntoIt) {
    struct Case {
        int left, top;  // from the new monitor's corner
        FakePlatform::Screen screen;
        Calls want;
    } cases[] = {
        {-1520, 300, {1280, 720}, {"SetBounds(0,300,158,374)"}},   // another monitor made primary
        {1600, 600, {1280, 720}, {"SetBounds(1122,346,158,374)"}},  // the monitor made smaller
        {400, 300, {1280, 720}, {}},                                // still on it: nothing moves
        {1920, 300, {1920, 1080}, {"SetBounds(1762,300,158,374)"}},  // the monitor it was on unplugged
    };
    for (const auto& c : cases) {
        platform.screen = {1920, 1080};
        TFrm1& f = CreateAt(400, 300);
        platform.screen = c.screen;
        f.FormMoved(c.left, c.top);
        const int reads = platform.screenReads;
        f.MonitorsChanged();
        EXPECT_EQ(platform.screenReads, reads + 1);
        EXPECT_EQ(platform.Take(), c.want) << c.left << "," << c.top;
        f.FormActivate();  // later activations use what was read
        f.MenuClick(N73);
        EXPECT_EQ(platform.screenReads, reads + 1);
    }
}

// On a HiDPI screen every pixel of the figure covers `ratio` screen pixels each way, rounded
// like every other size; positions stay in the screen's pixels, in the form and in the file.
TEST_F(FormTest, APixelRatioScalesTheFigureButNotThePositionsOrTheSavedScale) {
    struct Case {
        double ratio;
        std::string scale;
        int width, height;  // on the screen
        std::string saved;  // the Scale written back
    } cases[] = {
        {2, "1", 316, 748, "1"},   {2, "0.5", 158, 374, "0.5"},     {1.5, "1", 237, 561, "1"},
        {1.5, "0.5", 118, 280, "0.5"},  // 118.5 and 280.5 round to even
        {1.5, "0.25", 60, 141, "0.253164556962025"},  // 40 x 94 at ratio 1
        {2, "2", 316, 748, "1"},  // 632 x 1496 does not fit a 1080 pixel high screen
    };
    for (const auto& c : cases) {
        platform.screen = {1920, 1080, c.ratio};
        WriteIni("[Position]\nLeft=801\nTop=301\n[Scale]\nValue=" + c.scale + "\n");
        TFrm1& f = Create();
        EXPECT_EQ(f.Left(), 801);
        EXPECT_EQ(f.Width(), c.width) << c.ratio << " " << c.scale;
        EXPECT_EQ(f.Height(), c.height) << c.ratio << " " << c.scale;
        platform.Take();
        f.Tmr1Timer();
        EXPECT_EQ(platform.Take(), (Calls{"Present(" + std::to_string(c.width) + "," + std::to_string(c.height) + ")"}));
        EXPECT_EQ(f.Figure().Buf1().width, std::lround(316 * c.ratio)) << "the back buffer fits the largest window";
        f.FormCloseQuery();
        EXPECT_NE(ReadIni().find("[Position]\nLeft=801\nTop=301\n"), std::string::npos);
        EXPECT_NE(ReadIni().find("[Scale]\nValue=" + c.saved + "\n"), std::string::npos) << ReadIni();
    }
}

TEST_F(FormTest, AtAPixelRatioScaleCommandsAndThePullBackWorkInScreenPixels) {
    platform.screen = {1920, 1080, 1.5};
    TFrm1& f = CreateAt(400, 300);
    ASSERT_EQ(f.Width(), 237);
    f.MenuClick(N74);  // 79 x 187 at ratio 1: 118 x 280 here, around the same centre
    EXPECT_EQ(platform.Take(), (Calls{"HideImage", "SetBounds(459,440,118,280)"}));
    f.MenuClick(N73);
    platform.Take();
    f.FormMoved(1802, 900);  // centre 1920.5 and 1180.5: off the screen
    f.FormActivate();  // pulled wholly onto it: 1920 - 237, 1080 - 561
    EXPECT_EQ(f.Left(), 1683);
    EXPECT_EQ(f.Top(), 519);
}
