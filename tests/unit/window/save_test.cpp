#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FormFixture.h"
#include "platform/xdg/AutostartEntry.h"

using enum MenuItemId;
using Calls = std::vector<std::string>;

TEST_F(FormTest, FirstExitWritesEveryKeyInOrderAndRegistersAutostart) {
    TFrm1& f = Create();
    platform.Take();
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(ReadIni(),
              "[Execute]\nValue=...\n[Position]\nLeft=908\nTop=488\n[WindStyle]\nOnTop=1\n[Transparent]\nValue=255\n"
              "[Reflect]\nValue=0\n[Scale]\nValue=1\n[AutoRun]\nValue=1\n");
    EXPECT_EQ(platform.Take(), (Calls{"WriteAutostartEntry(/opt/figurine/bin/figurine)"}));
}

TEST_F(FormTest, SavesWhatTheUserChose) {
    struct Case {
        std::vector<MenuItemId> clicks;
        char separator;
        std::string section, key, want;
    } cases[] = {
        {{N75}, '.', "Scale", "Value", "0.253164556962025"},
        {{N75}, ',', "Scale", "Value", "0,253164556962025"},
        {{N72}, '.', "Scale", "Value", "1.5"},
        {{N71}, '.', "Scale", "Value", "2"},
        {{N74}, '.', "Scale", "Value", "0.5"},
        {{N6}, '.', "Reflect", "Value", "-1"},
        {{N4}, '.', "WindStyle", "OnTop", "0"},
        {{N55}, '.', "Transparent", "Value", "55"},
        {{N8}, '.', "AutoRun", "Value", "0"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(IniPath());
        platform.decimalSeparator = c.separator;
        TFrm1& f = CreateAt(500, 300);
        for (MenuItemId id : c.clicks) f.MenuClick(id);
        f.FormCloseQuery();
        EXPECT_EQ(settings::ProfileFile(IniPath()).Read(c.section, c.key, "missing"), c.want) << Item(c.clicks[0]).caption;
    }
}

TEST_F(FormTest, SavedChoicesAreRestoredAtTheNextStart) {
    TFrm1& f = CreateAt(300, 200);
    for (MenuItemId id : {N72, N54, N6, N4, N8}) f.MenuClick(id);
    const int left = f.Left(), top = f.Top();
    f.FormCloseQuery();
    TFrm1& again = Create();
    EXPECT_EQ(again.Left(), left);
    EXPECT_EQ(again.Top(), top);
    EXPECT_EQ(again.Width(), 237);
    EXPECT_EQ(again.AlphaBlendValue(), 105);
    for (MenuItemId id : {N72, N54, N6}) EXPECT_TRUE(again.Marks().Checked(id)) << Item(id).caption;
    for (MenuItemId id : {N4, N8}) EXPECT_FALSE(again.Marks().Checked(id)) << Item(id).caption;
    EXPECT_EQ(again.FormStyle(), TFormStyle::fsNormal);
}

TEST_F(FormTest, AutostartOffRemovesTheEntryAndAnEmptyTargetBecomesNothingBound) {
    WriteIni("[Execute]\nValue=\n[AutoRun]\nValue=0\n");
    TFrm1& f = Create();
    platform.Take();
    f.FormCloseQuery();
    EXPECT_EQ(platform.Take(), (Calls{"RemoveAutostartEntry(/opt/figurine/bin/figurine)"}));
    EXPECT_EQ(settings::ProfileFile(IniPath()).Read("Execute", "Value", "missing"), "...");
}

TEST_F(FormTest, AnUnwritableAutostartFolderStopsTheSaveBeforeAutoRun) {
    TFrm1& f = Create();
    platform.autostartFails = true;
    EXPECT_TRUE(f.FormCloseQuery());
    const settings::ProfileFile ini(IniPath());
    EXPECT_EQ(ini.Read("Scale", "Value", "missing"), "1");
    EXPECT_EQ(ini.Read("AutoRun", "Value", "missing"), "missing");
}

TEST_F(FormTest, AFailingDiskStopsTheSaveAtTheFirstWriteAndLeavesTheOldFileWhole) {
    const std::string old = "[Execute]\nValue=/home/me/notes.txt\n; kept\n";
    WriteIni(old);
    TFrm1& f = Create();
    platform.Take();
    // The save runs in a child whose files may not grow past a few bytes, as on a full disk
    // (a limit that binds root too); the child reports what it saw in its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool closes = f.FormCloseQuery();
        _exit((closes ? 1 : 0) | (platform.calls.empty() ? 2 : 0));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) & 1) << "the close goes ahead";
    EXPECT_TRUE(WEXITSTATUS(status) & 2) << "the autostart entry is not touched";
    EXPECT_EQ(ReadIni(), old);
}

TEST_F(FormTest, NoConfigFolderAtAllSavesNothingAndStillCloses) {
    TFrm1& f = Create();
    settings_test::ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    settings_test::ScopedEnv noHome("HOME", std::nullopt);
    platform.Take();
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(platform.Take(), Calls{});
}

namespace {

// Splits an Exec value back into arguments by the Desktop Entry rules.
std::vector<std::string> ParseExec(const std::string& value) {
    std::string unescaped;  // string-value escapes first
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            arg += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < unescaped.size()) {
            if (unescaped[++i] == '%') arg += '%';
            else args.push_back("<field code>");
        } else if (c == ' ' && !quoted) {
            if (any) args.push_back(arg);
            arg.clear();
            any = false;
        } else {
            if (!quoted && (c == '$' || c == '`' || c == '\\' || c == ';' || c == '&')) args.push_back("<unquoted reserved>");
            arg += c;
            any = true;
        }
    }
    if (any) args.push_back(arg);
    return args;
}

}  // namespace

TEST(AutostartEntry, ExecKeepsAnyPathOneArgument) {
    const std::string paths[] = {
        "/usr/bin/figurine",         "/home/a b/figurine",      "/home/\"q\"/fig urine",     "/home/$HOME/`id`/figurine",
        "/tmp/%f %u %%/figurine",    "/tmp/back\\slash\\\\/fig", "/tmp/new\nline/figurine",   "/tmp/semi;colon&amp/figurine",
        "/tmp/'single'/tab\there",
    };
    for (const std::string& path : paths) {
        // A path with "%" is handed to the shell as its $0 (GLib would not find it as the program).
        const std::vector<std::string> command =
            path.find('%') == std::string::npos ? std::vector<std::string>{path}
                                                : std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\"", path};
        EXPECT_EQ(ParseExec(xdg::QuoteExec(path)), command) << xdg::QuoteExec(path);
        const std::string text = xdg::AutostartEntryText(path);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << "no line of the path leaks into the entry";
    }
}

TEST(AutostartEntry, IsWrittenAtomicallyUnderTheConfigFolderAndRemovedByName) {
    settings_test::TempFolder config;
    settings_test::ScopedEnv xdg("XDG_CONFIG_HOME", config.Path());
    xdg::WriteAutostartEntry("/opt/x/figurine");
    xdg::WriteAutostartEntry("/opt/x/renamed");
    const std::string entry = config / "autostart/figurine.desktop";
    EXPECT_EQ(settings_test::ReadText(entry), xdg::AutostartEntryText("/opt/x/figurine"));
    xdg::RemoveAutostartEntry("/opt/x/figurine");
    xdg::RemoveAutostartEntry("/opt/x/figurine");  // not there any more: nothing happens
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(std::filesystem::exists(config / "autostart/renamed.desktop")) << "only the current name is removed";
}

// A save killed between naming its temporary file and renaming it leaves that file; the next
// start removes it, and only it: a file whose writer may still run, or of another name, stays.
TEST_F(FormTest, AStartRemovesTheTemporaryFilesOfKilledSaves) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), running = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".figurine.ini." + dead + ".7.tmp", true},
        {".figurine.ini." + dead + ".4294967295.tmp", true},
        {".figurine.ini." + running + ".7.tmp", false},
        {".other.ini." + dead + ".7.tmp", false},
        {".figurine.ini." + dead + ".tmp", false},
        {".figurine.ini." + dead + ".7x.tmp", false},
        {"figurine.ini." + dead + ".7.tmp", false},
    };
    WriteIni("[Position]\nLeft=10\nTop=20\n");
    for (const auto& c : cases) settings_test::WriteText(config / c.name, "left over");
    Create();
    EXPECT_EQ(form->Left(), 10);
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(config / c.name), !c.removed) << c.name;
}
