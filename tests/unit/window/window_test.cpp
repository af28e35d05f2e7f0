#include "FormFixture.h"

using Calls = std::vector<std::string>;

TEST_F(FormTest, KeepOnScreenPullsTheWindowBackOnlyOnceItsCentreLeavesTheScreen) {
    struct Case { int left, top, wantLeft, wantTop; } cases[] = {
        {500, -200, 500, 0}, {500, -180, 500, -180}, {500, 893, 500, 706}, {500, 892, 500, 892},
        {-79, 300, 0, 300},  {-78, 300, -78, 300},   {1841, 300, 1762, 300}, {1840, 300, 1840, 300},
        {-5000, 5000, 0, 706},
    };
    for (const auto& c : cases) {
        TFrm1& f = CreateAt(c.left, c.top);
        ASSERT_EQ(f.Width(), 158);
        ASSERT_EQ(f.Height(), 374);
        f.FormActivate();
        EXPECT_EQ(f.Left(), c.wantLeft) << c.left << "," << c.top;
        EXPECT_EQ(f.Top(), c.wantTop) << c.left << "," << c.top;
    }
}

TEST_F(FormTest, FormActivateHidesFromTaskbarThenKeepsOnScreenThenTrims) {
    TFrm1& f = CreateAt(-5000, 100);
    f.FormActivate();
    EXPECT_EQ(platform.Take(), (Calls{"SetToolWindow", "HideApplicationWindow", "SetBounds(0,100,158,374)", "TrimWorkingSet"}));
    f.FormActivate();  // every activation, and nothing moves when the window is on screen
    EXPECT_EQ(platform.Take(), (Calls{"SetToolWindow", "HideApplicationWindow", "TrimWorkingSet"}));
}

TEST_F(FormTest, CreationSetsTheDesignedWindowRunsTheTimerAndDrawsNothingYet) {
    Create();
    const Calls calls = platform.Take();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "SetBounds(0,0,105,105)");
    EXPECT_EQ(calls.back(), "StartTimer(69)");
    EXPECT_EQ(platform.presented, 0);
}

TEST_F(FormTest, TickDrawsTheFrameAndShowsAHiddenImageAgain) {
    TFrm1& f = CreateAt(500, 300);
    f.Tmr1Timer();
    EXPECT_EQ(platform.Take(), (Calls{"Present(158,374)"}));
    f.MenuClick(MenuItemId::N74);
    EXPECT_FALSE(f.Scr1Visible());
    platform.Take();
    f.Tmr1Timer();
    EXPECT_EQ(platform.Take(), (Calls{"Present(79,187)", "ShowImage"}));
    EXPECT_TRUE(f.Scr1Visible());
}

TEST_F(FormTest, MouseDownOnTheFigureStartsTheMoveLoopAndTheMoveIsTracked) {
    TFrm1& f = CreateAt(500, 300);
    f.Scr1MouseDown();
    EXPECT_EQ(platform.Take(), (Calls{"StartSystemMove"}));
    f.FormMoved(-300, 20);
    EXPECT_EQ(f.Left(), -300);
    EXPECT_TRUE(platform.Take().empty()) << "nothing checks the position while dragging";
}

TEST_F(FormTest, AFrameThePlatformKeepsIsHandedOverOnceAndNotKeptTwice) {
    platform.keepsFrames = true;
    TFrm1& f = CreateAt(500, 300);
    for (int tick = 0; tick < 16; ++tick) f.Tmr1Timer();
    EXPECT_EQ(platform.presented, 16);
    EXPECT_EQ(platform.presentedWithoutPixels, 0) << "each frame's first showing hands over its pixels";
    EXPECT_EQ(f.Figure().Cache().Bytes(), 0u) << "the form keeps no second copy";
    platform.Take();
    for (int tick = 0; tick < 16; ++tick) f.Tmr1Timer();
    EXPECT_EQ(platform.presentedWithoutPixels, 16);
    EXPECT_EQ(platform.Take(), Calls(16, "Present(158,374)")) << "the frame's size all the same";
    f.MenuClick(MenuItemId::N74);  // a new size: composed and handed over again
    f.Tmr1Timer();
    EXPECT_EQ(platform.presentedWithoutPixels, 16);
    EXPECT_EQ(f.Figure().Cache().Bytes(), 0u);
}
