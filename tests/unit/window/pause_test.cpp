#include <numeric>

#include "FormFixture.h"

using enum MenuItemId;
using enum UnseenReason;
using Calls = std::vector<std::string>;

namespace {

// 0, 1, ..., 15, 0, 1, ...: every frame once, in order, from the first.
std::vector<int> Sequence(int frames) {
    std::vector<int> cells(std::size_t(frames), 0);
    for (int i = 0; i < frames; ++i) cells[std::size_t(i)] = i % 16;
    return cells;
}

}  // namespace

TEST_F(FormTest, APauseStopsTheTimerAndTheAnimationGoesOnFromTheFrameWhereItStopped) {
    for (int ticksBefore : {1, 5, 15, 16, 17}) {
        platform.presentedCells.clear();
        TFrm1& f = CreateAt(500, 300);
        for (int i = 0; i < ticksBefore; ++i) f.Tmr1Timer();
        platform.Take();
        f.FormUnseen(ScreenSaver, true);
        EXPECT_EQ(platform.Take(), (Calls{"StopTimer"})) << ticksBefore;
        EXPECT_TRUE(f.Paused());
        f.FormUnseen(ScreenSaver, false);
        EXPECT_EQ(platform.Take(), (Calls{"StartTimer(69)"})) << "the next tick comes one interval on";
        EXPECT_FALSE(f.Paused());
        for (int i = 0; i < 20; ++i) f.Tmr1Timer();
        EXPECT_EQ(platform.presentedCells, Sequence(ticksBefore + 20)) << "no frame skipped or repeated, paused after "
                                                                       << ticksBefore;
    }
}

TEST_F(FormTest, ThePauseHoldsWhileAnyReasonDoesAndEndsWithTheLast) {
    struct Step {
        UnseenReason reason;
        bool unseen;
        Calls want;
    } steps[] = {
        {SessionLocked, false, {}},             // ending what never began changes nothing
        {ScreenSaver, true, {"StopTimer"}},
        {ScreenSaver, true, {}},                // told twice
        {SessionLocked, true, {}},
        {ScreenSaver, false, {}},               // still locked
        {MonitorsOff, true, {}},
        {SessionLocked, false, {}},             // the monitors are still off
        {MonitorsOff, false, {"StartTimer(69)"}},
        {MonitorsOff, false, {}},
        {SessionLocked, true, {"StopTimer"}},
        {SessionLocked, false, {"StartTimer(69)"}},
    };
    TFrm1& f = CreateAt(500, 300);
    int step = 0;
    for (const Step& s : steps) {
        f.FormUnseen(s.reason, s.unseen);
        EXPECT_EQ(platform.Take(), s.want) << "step " << step;
        EXPECT_EQ(f.Paused(), !platform.timerRunning) << "step " << step;
        ++step;
    }
    EXPECT_EQ(platform.presented, 0);
}

TEST_F(FormTest, APausedFigureAnswersTheMouseAndTheMenuAtOnceAndDrawsNothingForThem) {
    TFrm1& f = CreateAt(500, 300);
    f.Tmr1Timer();
    f.FormUnseen(SessionLocked, true);
    platform.Take();
    f.Scr1MouseDown();
    f.MenuClick(N4);
    f.MenuClick(N53);
    f.FormDragged(600, 320);
    EXPECT_EQ(platform.Take(), (Calls{"StartSystemMove", "SetStayOnTop(false)", "SetOpacity(155)", "SetBounds(600,320,158,374)"}));
    EXPECT_EQ(platform.presented, 1);
    EXPECT_FALSE(platform.timerRunning);
}

// A new size or a mirror image would show with the next tick, which does not come while
// paused: the one frame it would have drawn is drawn at once, and the sequence goes on.
TEST_F(FormTest, APictureCommandWhilePausedDrawsTheNextFrameAtOnce) {
    TFrm1& f = CreateAt(500, 300);
    for (int i = 0; i < 3; ++i) f.Tmr1Timer();
    f.FormUnseen(MonitorsOff, true);
    platform.Take();
    f.MenuClick(N74);
    EXPECT_EQ(platform.Take(), (Calls{"HideImage", "SetBounds(539,393,79,187)", "Present(79,187)", "ShowImage"}));
    EXPECT_TRUE(f.Scr1Visible());
    f.MenuClick(N6);
    EXPECT_EQ(platform.Take(), (Calls{"Present(79,187)"}));
    EXPECT_TRUE(f.Figure().SourceRect().Mirrored()) << "drawn as the mark now says";
    EXPECT_FALSE(platform.timerRunning);
    f.FormUnseen(MonitorsOff, false);
    f.Tmr1Timer();
    EXPECT_EQ(platform.presentedCells, Sequence(6));
}

TEST_F(FormTest, NothingOfThePauseIsSaved) {
    TFrm1& f = Create();
    f.FormUnseen(ScreenSaver, true);
    f.FormUnseen(SessionLocked, true);
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(ReadIni(),
              "[Execute]\nValue=...\n[Position]\nLeft=908\nTop=488\n[WindStyle]\nOnTop=1\n[Transparent]\nValue=255\n"
              "[Reflect]\nValue=0\n[Scale]\nValue=1\n[AutoRun]\nValue=1\n");
    Create();  // the next run starts animating, whatever the last one saw
    EXPECT_TRUE(platform.timerRunning);
    EXPECT_FALSE(form->Paused());
}
