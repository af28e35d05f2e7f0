#include "FormFixture.h"

using enum MenuItemId;
using Calls = std::vector<std::string>;

TEST_F(FormTest, BindingAFileWritesItAtOnceAndTrimsEitherWay) {
    TFrm1& f = CreateAt(500, 300);
    platform.fileChoice = "/home/me/My Notes/plan.txt";
    f.MenuClick(N1);
    EXPECT_EQ(platform.Take(), (Calls{"ChooseFile(All Formats (*.*))", "TrimWorkingSet"}));
    // Written through to disk already: a kill now would keep the binding.
    EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), "/home/me/My Notes/plan.txt");

    platform.fileChoice.reset();  // cancelled
    f.MenuClick(N1);
    EXPECT_EQ(platform.Take(), (Calls{"ChooseFile(All Formats (*.*))", "TrimWorkingSet"}));
    EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), "/home/me/My Notes/plan.txt");
}

TEST_F(FormTest, BindingAFolderWritesItAndACancelKeepsTheOldBinding) {
    TFrm1& f = CreateAt(500, 300);
    const settings::ProfileFile ini(IniPath());
    struct Case { std::optional<std::string> choice; std::string stored; } cases[] = {
        {"/home/me/Pictures", "/home/me/Pictures"}, {std::nullopt, "/home/me/Pictures"}, {"", "..."}};
    for (const auto& c : cases) {
        platform.folderChoice = c.choice;
        f.MenuClick(N2);
        EXPECT_EQ(platform.Take(), (Calls{"ChooseFolder(Select Directory)", "TrimWorkingSet"}));
        EXPECT_EQ(ini.Read("Execute", "Value", "missing"), c.stored);
    }
}

TEST_F(FormTest, DoubleClickOpensTheBoundPathWholeAndAlwaysClicks) {
    struct Case { std::string ini; Calls want; } cases[] = {
        {"[Execute]\nValue=/home/me/My Notes/-rf; $(x).txt\n",
         {"OpenPath(/home/me/My Notes/-rf; $(x).txt)", "PlayClick", "TrimWorkingSet"}},
        {"", {"PlayClick", "TrimWorkingSet"}},                              // never bound
        {"[Execute]\nValue=...\n", {"PlayClick", "TrimWorkingSet"}},         // nothing bound
        {"[Execute]\nValue=\n", {"PlayClick", "TrimWorkingSet"}},            // blank
        {"[Execute]\nValue=notes.txt\n", {"PlayClick", "TrimWorkingSet"}},   // relative: no folder to resolve it in
        {"[Execute]\nValue=/gone/deleted.txt\n", {"OpenPath(/gone/deleted.txt)", "PlayClick", "TrimWorkingSet"}},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        TFrm1& f = CreateAt(500, 300);
        f.Scr1DblClick();
        EXPECT_EQ(platform.Take(), c.want) << c.ini;
        EXPECT_EQ(f.Left(), 500);
    }
}

TEST_F(FormTest, AnUnwritableSettingsFolderEndsTheBindingSilently) {
    TFrm1& f = CreateAt(500, 300);
    settings_test::ScopedEnv nowhere("XDG_CONFIG_HOME", std::nullopt);
    settings_test::ScopedEnv noHome("HOME", std::nullopt);
    platform.fileChoice = "/home/me/plan.txt";
    platform.folderChoice = "/home/me";
    f.MenuClick(N1);
    EXPECT_EQ(platform.Take(), (Calls{"ChooseFile(All Formats (*.*))"})) << "the failed write ends the command";
    f.MenuClick(N2);
    EXPECT_EQ(platform.Take(), (Calls{"ChooseFolder(Select Directory)"}));
    f.Scr1DblClick();  // no file: the default binds nothing, the click still plays
    EXPECT_EQ(platform.Take(), (Calls{"PlayClick", "TrimWorkingSet"}));
}
