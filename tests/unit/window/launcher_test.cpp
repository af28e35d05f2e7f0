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

// What the file dialog returns is stored, read back and opened exactly, blanks and double
// quotes at either end included; a value that is no absolute path still opens nothing.
TEST_F(FormTest, ABoundPathWithBlanksOrQuotesAtItsEndsOpensExactlyThatPath) {
    const struct {
        std::string path, line;  // the value, and its line in the file
    } cases[] = {
        {"/home/u/notes.txt ", "Value=\"/home/u/notes.txt \""},
        {"/home/u/notes.txt\t\t", "Value=\"/home/u/notes.txt\t\t\""},
        {" /home/u/notes.txt", "Value=\" /home/u/notes.txt\""},
        {"/home/u/ notes .txt", "Value=/home/u/ notes .txt"},
        {"/home/u/\"quoted\"", "Value=/home/u/\"quoted\""},
        {"/home/u/\"quoted\" ", "Value=\"/home/u/\"quoted\" \""},
        {"\"/home/u/in quotes\"", "Value=\"\"/home/u/in quotes\"\""},
        {"\"", "Value=\""},
        {"/home/u/\"", "Value=/home/u/\""},
    };
    for (const auto& c : cases) {
        TFrm1& f = CreateAt(500, 300);
        platform.fileChoice = c.path;
        f.MenuClick(N1);
        EXPECT_NE(ReadIni().find("\n" + c.line + "\n"), std::string::npos) << ReadIni();
        EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), c.path);
        platform.Take();
        f.Scr1DblClick();
        const bool absolute = c.path.starts_with('/');
        EXPECT_EQ(platform.opened, absolute ? std::vector<std::string>{c.path} : std::vector<std::string>{}) << c.line;
        platform.opened.clear();
        f.FormCloseQuery();  // the save writes the target back: still the same
        EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), c.path);
    }
}

// The file gives back at most 2047 characters of a value. A longer path is refused when it is
// chosen, with a message, and the old binding stays; one that is stored already (by hand, or
// by an older version) is neither opened cut nor written back cut.
TEST_F(FormTest, APathLongerThanTheFileKeepsIsRefusedAndNeverOpenedOrSavedCut) {
    const auto repeated = [](const std::string& unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += unit;
        return text;
    };
    const std::string refused =
        "ShowMessage(The chosen path is longer than 2047 characters, more than the shortcut can keep: the shortcut "
        "stays as it was.)";
    const struct {
        std::string path;  // chosen in the dialog
        bool kept;
    } cases[] = {
        {"/" + repeated("a", 2046), true},
        {"/" + repeated("a", 2047), false},
        {"/" + repeated("a", 2278), false},
        {"/" + repeated("\xC3\xA9", 2046), true},  // 4093 bytes, 2047 characters
        {"/" + repeated("\xC3\xA9", 2047), false},
        {"/" + repeated("\xFF", 2046), true},  // a byte that starts no character counts as one
        {"/" + repeated("\xFF", 2047), false},
    };
    for (const auto& c : cases) {
        for (const MenuItemId item : {N1, N2}) {
            WriteIni("[Execute]\nValue=/home/me/old.txt\n");
            TFrm1& f = CreateAt(500, 300);
            platform.fileChoice = platform.folderChoice = c.path;
            f.MenuClick(item);
            const std::string dialog = item == N1 ? "ChooseFile(All Formats (*.*))" : "ChooseFolder(Select Directory)";
            const Calls want = c.kept ? Calls{dialog, "TrimWorkingSet"} : Calls{dialog, refused, "TrimWorkingSet"};
            EXPECT_EQ(platform.Take(), want) << c.path.size() << " bytes";
            const std::string bound = c.kept ? c.path : "/home/me/old.txt";
            EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), bound);
            f.Scr1DblClick();
            EXPECT_EQ(platform.opened, std::vector<std::string>{bound});
            platform.opened.clear();
            f.FormCloseQuery();
            EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "..."), bound);
        }
    }

    const std::string stored = "[Execute]\nValue=/" + std::string(2278, 'a') + "\n";
    WriteIni(stored + "[Position]\nLeft=1\nTop=2\n");
    TFrm1& f = CreateAt(500, 300);
    f.Scr1DblClick();
    EXPECT_EQ(platform.Take(), (Calls{"PlayClick", "TrimWorkingSet"})) << "nothing opened, the click still heard";
    f.FormCloseQuery();
    EXPECT_TRUE(ReadIni().starts_with(stored)) << "the stored path is left as it was";
    EXPECT_NE(ReadIni().find("Left=500\n"), std::string::npos) << "the rest of the save goes on";
}
