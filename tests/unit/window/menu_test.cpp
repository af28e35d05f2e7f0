#include <gtest/gtest.h>

#include <random>

#include "FormFixture.h"
#include "window/Menu.h"
#include "window/UserGuide.h"

using enum MenuItemId;
using Calls = std::vector<std::string>;

TEST(MenuModel, ItemsComeInDisplayOrderWithTheirCaptionsAndMarks) {
    std::string shown;
    for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
        const MenuItem& item = kMenuItems[i];
        ASSERT_EQ(std::size_t(item.id), i) << item.name;
        shown += std::string(item.parent ? "  " : "") + std::string(item.caption) + (item.designedMark ? " [x]" : "") +
                 (item.isDefault ? " (bold)" : "") + "\n";
    }
    EXPECT_EQ(shown,
              "On Top [x]\nOpacity\n  100% [x] (bold)\n  80%\n  60%\n  40%\n  20%\n"
              "Scale\n  200%\n  150%\n  100% [x] (bold)\n  50%\n  25%\nMirror\n-\n"
              "Shortcut For\n  File\n  Directory\nAutostart [x]\nAbout...\n-\nExit\n");
}

int CheckedIn(const MenuMarks& marks, RadioGroup group) {
    int n = 0;
    for (const MenuItem& item : kMenuItems) n += item.group == group && marks.Checked(item.id);
    return n;
}

TEST(MenuMarks, AutoCheckFlipsEvenACheckedRadioItemOff) {
    MenuMarks marks;
    marks.AutoCheck(N51);
    EXPECT_FALSE(marks.Checked(N51));
    EXPECT_EQ(CheckedIn(marks, RadioGroup::Opacity), 0);
    marks.AutoCheck(N53);
    EXPECT_TRUE(marks.Checked(N53));
    EXPECT_EQ(CheckedIn(marks, RadioGroup::Opacity), 1);
    marks.AutoCheck(N1);  // a plain command has no mark
    EXPECT_FALSE(marks.Checked(N1));
}

TEST_F(FormTest, ScaleKeepsTheCentreWithTruncatedHalves) {
    struct Case {
        std::vector<MenuItemId> clicks;
        int left, top, screenW, screenH, wantLeft, wantTop, wantW, wantH;
    } cases[] = {
        {{N71}, 500, 300, 1920, 1080, 421, 113, 316, 748},
        {{N75}, 500, 300, 1920, 1080, 559, 440, 40, 94},
        {{N71}, 0, 0, 1366, 768, -79, -187, 316, 748},  // hangs off the corner, centre still on screen
        {{N72, N71}, 500, 300, 1920, 1080, 500 + (158 - 237) / 2 - 39, 300 + (374 - 561) / 2 - 93, 316, 748},
        {{N74}, 500, 300, 1920, 1080, 539, 393, 79, 187},
        {{N73}, 500, 300, 1920, 1080, 500, 300, 158, 374},
    };
    for (const auto& c : cases) {
        platform.screen = {c.screenW, c.screenH};
        TFrm1& f = CreateAt(c.left, c.top);
        for (MenuItemId id : c.clicks) f.MenuClick(id);
        EXPECT_EQ(f.Left(), c.wantLeft) << Item(c.clicks.back()).caption;
        EXPECT_EQ(f.Top(), c.wantTop) << Item(c.clicks.back()).caption;
        EXPECT_EQ(f.Width(), c.wantW);
        EXPECT_EQ(f.Height(), c.wantH);
        EXPECT_TRUE(f.Marks().Checked(c.clicks.back()));
        EXPECT_EQ(CheckedIn(f.Marks(), RadioGroup::Scale), 1);
    }
}

TEST_F(FormTest, ChoosingTheCurrentScaleKeepsTheBoundsButHidesTheImageUntilTheNextTick) {
    TFrm1& f = CreateAt(500, 300);
    f.MenuClick(N73);
    EXPECT_EQ(platform.Take(), (Calls{"HideImage", "SetBounds(500,300,158,374)"}));
    EXPECT_TRUE(f.Marks().Checked(N73));
    f.Tmr1Timer();
    EXPECT_EQ(platform.Take(), (Calls{"Present(158,374)", "ShowImage"}));
}

TEST_F(FormTest, OpacityItemsSetTheirValueAndKeepTheirMark) {
    TFrm1& f = CreateAt(500, 300);
    const std::pair<MenuItemId, int> steps[] = {{N52, 205}, {N53, 155}, {N53, 155}, {N54, 105}, {N55, 55}, {N51, 255}};
    for (auto [id, value] : steps) {
        f.MenuClick(id);
        EXPECT_EQ(platform.Take(), (Calls{"SetOpacity(" + std::to_string(value) + ")"}));
        EXPECT_EQ(f.AlphaBlendValue(), value);
        EXPECT_TRUE(f.Marks().Checked(id)) << Item(id).caption;
        EXPECT_EQ(CheckedIn(f.Marks(), RadioGroup::Opacity), 1);
    }
}

TEST_F(FormTest, OnTopSwitchesTheZOrderOnlyAndTheMarkFollows) {
    TFrm1& f = CreateAt(500, 300);
    f.MenuClick(N4);
    EXPECT_EQ(platform.Take(), (Calls{"SetStayOnTop(false)"}));
    EXPECT_EQ(f.FormStyle(), TFormStyle::fsNormal);
    EXPECT_FALSE(f.Marks().Checked(N4));
    f.MenuClick(N4);
    EXPECT_EQ(platform.Take(), (Calls{"SetStayOnTop(true)"}));
    EXPECT_EQ(f.FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_TRUE(f.Marks().Checked(N4));
}

TEST_F(FormTest, MirrorAndAutostartAreMarksAloneAndMirrorShowsAtTheNextTick) {
    TFrm1& f = CreateAt(500, 300);
    for (int i = 0; i < 3; ++i) f.Tmr1Timer();
    platform.Take();
    f.MenuClick(N6);
    f.MenuClick(N8);
    EXPECT_EQ(platform.Take(), Calls{});
    EXPECT_TRUE(f.Marks().Checked(N6));
    EXPECT_FALSE(f.Marks().Checked(N8));
    EXPECT_FALSE(f.Figure().SourceRect().Mirrored()) << "the frame on screen is still the plain one";
    f.Tmr1Timer();
    EXPECT_EQ(f.Figure().SourceRect(), (figure::TRect{4 * 158 - 1, 0, 3 * 158 - 1, 374})) << "cell 3, reflected";
    EXPECT_EQ(f.Figure().Cursor().FrameTick, 4);
}

// Built without a web page of its own, "About..." opens the user guide installed with the
// program, found from where the executable is.
TEST_F(FormTest, AboutOpensTheInstalledUserGuideThenTrimsAndExitCloses) {
    std::string expected = FIGURINE_ABOUT_URL;
    if (expected.empty()) {
#ifdef _WIN32
        const std::string folder = platform.executable.substr(0, platform.executable.rfind('\\'));
        expected = about::FileUrl(folder + "\\user-guide.html", cli::Host::Windows);
#else
        platform.executable = config / "usr/bin/figurine";
        std::filesystem::create_directories(config / "usr/share/doc/figurine");
        settings_test::WriteText(config / "usr/share/doc/figurine/user-guide.html", "<html></html>");
        expected = "file://" + (config / "usr/share/doc/figurine/user-guide.html");
#endif
    }
    TFrm1& f = CreateAt(500, 300);
    f.MenuClick(N9);
    EXPECT_EQ(platform.Take(), (Calls{"OpenUrl(" + expected + ")", "TrimWorkingSet"}));
    f.MenuClick(N11);
    EXPECT_EQ(platform.Take(), (Calls{"Close"}));
}

TEST_F(FormTest, EveryRadioGroupKeepsExactlyOneCheckedItemWhateverIsClicked) {
    TFrm1& f = CreateAt(500, 300);
    const MenuItemId clickable[] = {N4, N51, N52, N53, N54, N55, N71, N72, N73, N74, N75, N6, N8};
    std::mt19937 random(20261222);
    for (int i = 0; i < 2000; ++i) {
        const MenuItemId id = clickable[random() % std::size(clickable)];
        f.MenuClick(id);
        ASSERT_EQ(CheckedIn(f.Marks(), RadioGroup::Opacity), 1) << "after " << Item(id).caption;
        ASSERT_EQ(CheckedIn(f.Marks(), RadioGroup::Scale), 1) << "after " << Item(id).caption;
        if (i % 7 == 0) f.Tmr1Timer();
    }
}
