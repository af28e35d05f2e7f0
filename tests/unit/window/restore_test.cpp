#include "FormFixture.h"

using enum MenuItemId;

namespace {

struct Restored {
    int left, top, width, height;
    bool onTop, autostart, mirror;
    MenuItemId scaleMark;
    int alpha;
    MenuItemId opacityMark;
};

MenuItemId CheckedOf(const MenuMarks& marks, RadioGroup group) {
    for (const MenuItem& item : kMenuItems)
        if (item.group == group && marks.Checked(item.id)) return item.id;
    return N3;  // none: never a radio item
}

Restored StateOf(const TFrm1& f) {
    return {f.Left(),
            f.Top(),
            f.Width(),
            f.Height(),
            f.FormStyle() == TFormStyle::fsStayOnTop && f.Marks().Checked(N4),
            f.Marks().Checked(N8),
            f.Marks().Checked(N6),
            CheckedOf(f.Marks(), RadioGroup::Scale),
            f.AlphaBlendValue(),
            CheckedOf(f.Marks(), RadioGroup::Opacity)};
}

void ExpectState(const TFrm1& f, const Restored& want, const std::string& what) {
    const Restored got = StateOf(f);
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.onTop, want.onTop) << what;
    EXPECT_EQ(got.autostart, want.autostart) << what;
    EXPECT_EQ(got.mirror, want.mirror) << what;
    EXPECT_EQ(got.scaleMark, want.scaleMark) << what << ": scale mark " << Item(got.scaleMark).caption;
    EXPECT_EQ(got.alpha, want.alpha) << what;
    EXPECT_EQ(got.opacityMark, want.opacityMark) << what << ": opacity mark " << Item(got.opacityMark).caption;
}

constexpr Restored kFirstStart{908, 488, 158, 374, true, true, false, N73, 255, N51};

}  // namespace

TEST_F(FormTest, RestoresEachKeyWithinItsBounds) {
    struct Case {
        std::string ini;
        Platform::ScreenSize screen;
        Restored want;
    } cases[] = {
        {"", {1920, 1080}, kFirstStart},
        {"[Scale]\nValue=2\n", {1366, 768}, {631, 332, 316, 748, true, true, false, N71, 255, N51}},
        {"[Scale]\nValue=2\n", {1024, 600}, {460, 248, 158, 374, true, true, false, N73, 255, N51}},
        {"[Scale]\nValue=0.1\n", {1920, 1080}, {908, 488, 16, 37, true, true, false, N75, 255, N51}},
        {"[Scale]\nValue=0.09\n", {1920, 1080}, kFirstStart},
        {"[Scale]\nValue=0.253164556962025\n", {1920, 1080}, {908, 488, 40, 95, true, true, false, N75, 255, N51}},
        {"[Scale]\nValue=1.2\n", {1920, 1080}, {908, 488, 190, 449, true, true, false, N73, 255, N51}},
        {"[Scale]\nValue=1.5\n", {1920, 1080}, {908, 488, 237, 561, true, true, false, N72, 255, N51}},
        {"[Scale]\nValue=0,5\n", {1920, 1080}, {908, 488, 79, 187, true, true, false, N74, 255, N51}},  // other separator
        {"[Transparent]\nValue=4\n", {1920, 1080}, kFirstStart},
        {"[Transparent]\nValue=300\n", {1920, 1080}, kFirstStart},
        {"[Transparent]\nValue=5\n", {1920, 1080}, {908, 488, 158, 374, true, true, false, N73, 5, N55}},
        {"[Transparent]\nValue=130\n", {1920, 1080}, {908, 488, 158, 374, true, true, false, N73, 130, N53}},
        {"[Transparent]\nValue=205\n", {1920, 1080}, {908, 488, 158, 374, true, true, false, N73, 205, N52}},
        {"[WindStyle]\nOnTop=2\n[AutoRun]\nValue=-1\n", {1920, 1080}, kFirstStart},
        {"[WindStyle]\nOnTop=0\n[AutoRun]\nValue=0\n", {1920, 1080}, {908, 488, 158, 374, false, false, false, N73, 255, N51}},
        {"[Reflect]\nValue=1\n", {1920, 1080}, {908, 488, 158, 374, true, true, true, N73, 255, N51}},
        {"[Reflect]\nValue=-1\n", {1920, 1080}, {908, 488, 158, 374, true, true, true, N73, 255, N51}},
        {"[reflect]\nvalue=tRuE\n", {1920, 1080}, {908, 488, 158, 374, true, true, true, N73, 255, N51}},
        {"[Position]\nLeft=-5000\nTop=12\n", {1920, 1080}, {-5000, 12, 158, 374, true, true, false, N73, 255, N51}},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        platform.screen = c.screen;
        ExpectState(Create(), c.want, c.ini.empty() ? "no file" : c.ini);
    }
}

TEST_F(FormTest, TheFirstUnusableValueEndsTheRestoreButTheFigureIsStillCut) {
    const std::string later = "[Scale]\nValue=2\n[Transparent]\nValue=55\n";
    struct Case {
        std::string ini;
        Restored want;  // what stayed: earlier keys applied, later ones not, designed size and opacity
    } cases[] = {
        {"[Position]\nLeft=abc\nTop=7\n" + later, {0, 0, 105, 105, true, true, false, N73, 255, N51}},
        {"[Position]\nLeft=10\nTop=1.5\n" + later, {10, 0, 105, 105, true, true, false, N73, 255, N51}},
        {"[Position]\nLeft=10\nTop=20\n[WindStyle]\nOnTop=yes\n[Reflect]\nValue=1\n" + later,
         {10, 20, 105, 105, true, true, false, N73, 255, N51}},
        {"[WindStyle]\nOnTop=0\n[AutoRun]\nValue=\n[Reflect]\nValue=1\n" + later,
         {908, 488, 105, 105, false, true, false, N73, 255, N51}},
        {"[Reflect]\nValue=maybe\n" + later, {908, 488, 105, 105, true, true, false, N73, 255, N51}},
        {"[Reflect]\nValue=1\n[Scale]\nValue=\n[Transparent]\nValue=55\n", {908, 488, 105, 105, true, true, true, N73, 255, N51}},
        {"[Scale]\nValue=1e300\n[Transparent]\nValue=55\n", {908, 488, 105, 105, true, true, false, N73, 255, N51}},
        {"[Scale]\nValue=2\n[Transparent]\nValue=0x37\n", {908, 488, 105, 105, true, true, false, N73, 255, N51}},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        TFrm1& f = Create();
        ExpectState(f, c.want, c.ini);
        EXPECT_EQ(f.FrameWidth(), 158);
        ASSERT_FALSE(f.Figure().Msk1().empty()) << "the mask is built whatever the file holds: " << c.ini;
        platform.Take();
        f.Tmr1Timer();
        EXPECT_EQ(platform.Take(), (std::vector<std::string>{"Present(105,105)"}));
        EXPECT_EQ(f.Figure().Buf1().At(0, 0), figure::kWhite) << "background cut out";
    }
}
