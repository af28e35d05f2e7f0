// The form's settings and launcher rules with Windows paths: the file in the
// application-data folder, and which stored targets a double-click hands to the shell.
#include "window/FormFixture.h"

using enum MenuItemId;
using Calls = std::vector<std::string>;

TEST_F(FormTest, FirstExitWritesEveryKeyInOrderIntoTheApplicationDataFolder) {
    TFrm1& f = Create();
    platform.Take();
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(ReadIni(),
              "[Execute]\nValue=...\n[Position]\nLeft=908\nTop=488\n[WindStyle]\nOnTop=1\n[Transparent]\nValue=255\n"
              "[Reflect]\nValue=0\n[Scale]\nValue=1\n[AutoRun]\nValue=1\n");
    EXPECT_EQ(platform.Take(), (Calls{"WriteAutostartEntry(" + platform.executable + ")"}));
}

TEST_F(FormTest, DoubleClickOpensAbsoluteWindowsPathsOnlyAndAlwaysClicks) {
    const Calls clickOnly{"PlayClick", "TrimWorkingSet"};
    struct Case { std::string target; bool opens; } cases[] = {
        {"C:\\Users\\me\\My Notes\\plan.txt", true}, {"\\\\server\\share\\plan.txt", true}, {"D:/photos", true},
        {"...", false}, {"", false}, {"notes.txt", false}, {"C:notes.txt", false}, {"\\notes.txt", false},
    };
    for (const auto& c : cases) {
        WriteIni("[Execute]\nValue=" + c.target + "\n");
        TFrm1& f = CreateAt(500, 300);
        f.Scr1DblClick();
        Calls want = clickOnly;
        if (c.opens) want.insert(want.begin(), "OpenPath(" + c.target + ")");
        EXPECT_EQ(platform.Take(), want) << c.target;
    }
}

TEST_F(FormTest, BindingAFileWritesItsWindowsPathAtOnce) {
    TFrm1& f = CreateAt(500, 300);
    platform.fileChoice = "C:\\Users\\Zo\xc3\xab\\My Notes\\plan.txt";
    f.MenuClick(N1);
    EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), *platform.fileChoice);
}
