#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "window/CommandLine.h"
#include "window/UserGuide.h"

using cli::Action;
using cli::FrontEnd;
using cli::Host;

namespace {

cli::Invocation Parse(std::vector<std::string> args, const char* variable = nullptr, Host host = Host::Linux) {
    return cli::ParseCommandLine(args, variable, host);
}

}  // namespace

TEST(CommandLine, ReadsEachFormOfEveryOption) {
    struct Case {
        std::vector<std::string> args;
        const char* variable;
        Action action;
        FrontEnd frontEnd;
    };
    const Case cases[] = {
        {{}, nullptr, Action::Run, FrontEnd::Auto},
        {{}, "", Action::Run, FrontEnd::Auto},
        {{"-h"}, nullptr, Action::Help, FrontEnd::Auto},
        {{"--help"}, nullptr, Action::Help, FrontEnd::Auto},
        {{"--version"}, nullptr, Action::Version, FrontEnd::Auto},
        {{"--version", "--help"}, nullptr, Action::Version, FrontEnd::Auto},
        {{"--help", "--no-such-option"}, nullptr, Action::Help, FrontEnd::Auto},
        {{"--front-end=qt"}, nullptr, Action::Run, FrontEnd::Qt},
        {{"--front-end", "wayland"}, nullptr, Action::Run, FrontEnd::Wayland},
        {{"--front-end=auto"}, "wayland", Action::Run, FrontEnd::Auto},  // the option wins
        {{}, "qt", Action::Run, FrontEnd::Qt},
        {{}, "wayland", Action::Run, FrontEnd::Wayland},
        {{"--front-end=qt", "--front-end=wayland"}, nullptr, Action::Run, FrontEnd::Wayland},
        {{"--front-end=wayland", "--version"}, nullptr, Action::Version, FrontEnd::Auto},
    };
    for (const Case& c : cases) {
        const cli::Invocation got = Parse(c.args, c.variable);
        const std::string shown = ::testing::PrintToString(c.args) + " with " + (c.variable ? c.variable : "(unset)");
        EXPECT_EQ(got.action, c.action) << shown << ": " << got.error;
        EXPECT_EQ(got.frontEnd, c.frontEnd) << shown;
        EXPECT_EQ(got.error.empty(), c.action != Action::Fail) << shown;
    }
}

TEST(CommandLine, RefusesWhatItDoesNotKnowWithOneLineNamingIt) {
    struct Case {
        std::vector<std::string> args;
        const char* variable;
        Host host;
        std::string error;
    };
    const Case cases[] = {
        {{"--verbose"}, nullptr, Host::Linux, "unknown option '--verbose'"},
        {{"-v"}, nullptr, Host::Linux, "unknown option '-v'"},
        {{"--help=yes"}, nullptr, Host::Linux, "unknown option '--help=yes'"},
        {{"--front-ends=qt"}, nullptr, Host::Linux, "unknown option '--front-ends=qt'"},
        {{"notes.txt"}, nullptr, Host::Linux, "unexpected argument 'notes.txt'"},
        {{"--front-end=gtk"}, nullptr, Host::Linux, "--front-end: unknown front end 'gtk' (auto, qt or wayland)"},
        {{"--front-end="}, nullptr, Host::Linux, "--front-end: unknown front end '' (auto, qt or wayland)"},
        {{"--front-end"}, nullptr, Host::Linux, "option '--front-end' needs a name (auto, qt or wayland)"},
        {{}, "QT", Host::Linux, "FIGURINE_FRONT_END: unknown front end 'QT' (auto, qt or wayland)"},
        // Windows has one front end: the option is unknown there and the variable means nothing.
        {{"--front-end=qt"}, nullptr, Host::Windows, "unknown option '--front-end=qt'"},
    };
    for (const Case& c : cases) {
        const cli::Invocation got = Parse(c.args, c.variable, c.host);
        EXPECT_EQ(got.action, Action::Fail) << ::testing::PrintToString(c.args);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(Parse({}, "bogus", Host::Windows).action, Action::Run);
}

TEST(CommandLine, UsageNamesEveryOptionTheSettingsFileAndTheVariable) {
    const std::string linux = cli::UsageText("figurine", "/home/ann/.config/figurine.ini", Host::Linux);
    EXPECT_TRUE(linux.starts_with("Usage: figurine [OPTION]...\n"));
    for (const char* part : {"-h, --help", "--version", "--front-end=NAME", "auto", "qt", "wayland",
                             "FIGURINE_FRONT_END", "Settings file: /home/ann/.config/figurine.ini\n"})
        EXPECT_NE(linux.find(part), std::string::npos) << part;
    const std::string windows = cli::UsageText("figurine.exe", "C:\\Users\\ann\\AppData\\Roaming\\figurine.ini",
                                               Host::Windows);
    EXPECT_NE(windows.find("Settings file: C:\\Users\\ann\\AppData\\Roaming\\figurine.ini\n"), std::string::npos);
    EXPECT_NE(windows.find("-h, --help\tshow this help and exit\n--version\tshow the version and exit\n"),
              std::string::npos)
        << "a message box lines the columns up at tabs";
    EXPECT_EQ(windows.find("--front-end"), std::string::npos);
    EXPECT_NE(windows.find("Right-click it for its menu, drag it with any mouse button"), std::string::npos)
        << "a message box wraps paragraphs itself";
    EXPECT_NE(cli::UsageText("figurine", "", Host::Linux).find("Settings file: none"), std::string::npos);
    for (std::size_t start = 0, end; (end = linux.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << "fits a terminal: " << linux.substr(start, end - start);
}

TEST(CommandLine, VersionAndTheNoDisplayLine) {
    EXPECT_EQ(cli::VersionText(), "figurine " FIGURINE_VERSION "\nCopyright (c) 2026 Figurine authors. MIT licence.\n");
    EXPECT_EQ(cli::NoDisplayMessage("DISPLAY is not set"),
              "cannot reach a display: DISPLAY is not set; set DISPLAY or WAYLAND_DISPLAY");
}

TEST(UserGuide, IsLookedForBesideTheInstalledProgramThenTheBuildFolderThenTheSystem) {
    struct Case {
        std::string executable;
        Host host;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {"/usr/bin/figurine", Host::Linux,
         {"/usr/share/doc/figurine/user-guide.html", "/usr/bin/user-guide.html"}},
        {"/opt/fig/bin/figurine", Host::Linux,
         {"/opt/fig/share/doc/figurine/user-guide.html", "/opt/fig/bin/user-guide.html",
          "/usr/share/doc/figurine/user-guide.html"}},
        {"/home/ann/src/build/figurine", Host::Linux,
         {"/home/ann/src/share/doc/figurine/user-guide.html", "/home/ann/src/build/user-guide.html",
          "/usr/share/doc/figurine/user-guide.html"}},
        {"/figurine", Host::Linux,
         {"/share/doc/figurine/user-guide.html", "/user-guide.html", "/usr/share/doc/figurine/user-guide.html"}},
        {"C:\\Users\\ann\\AppData\\Local\\Programs\\Figurine\\figurine.exe", Host::Windows,
         {"C:\\Users\\ann\\AppData\\Local\\Programs\\Figurine\\user-guide.html"}},
    };
    for (const Case& c : cases) EXPECT_EQ(about::UserGuideCandidates(c.executable, c.host), c.candidates);

    std::vector<std::string> present;
    const auto isAFile = [&present](const std::string& path) { return std::ranges::count(present, path) > 0; };
    const std::string build = "/home/ann/src/build/figurine";
    EXPECT_EQ(about::UserGuidePath(build, Host::Linux, isAFile), "/home/ann/src/share/doc/figurine/user-guide.html")
        << "none there: the place it belongs";
    present = {"/usr/share/doc/figurine/user-guide.html"};
    EXPECT_EQ(about::UserGuidePath(build, Host::Linux, isAFile), present[0]);
    present.push_back("/home/ann/src/build/user-guide.html");
    EXPECT_EQ(about::UserGuidePath(build, Host::Linux, isAFile), present[1]);
}

TEST(UserGuide, FileUrlsEncodeWhatAUrlCannotHoldAsIs) {
    struct Case {
        std::string path;
        Host host;
        std::string url;
    };
    const Case cases[] = {
        {"/usr/share/doc/figurine/user-guide.html", Host::Linux, "file:///usr/share/doc/figurine/user-guide.html"},
        {"/home/ann/my build/#1/a%b?c.html", Host::Linux, "file:///home/ann/my%20build/%231/a%25b%3Fc.html"},
        {"/home/zo\xC3\xAB/guide.html", Host::Linux, "file:///home/zo%C3%AB/guide.html"},
        {"/a:b/guide.html", Host::Linux, "file:///a%3Ab/guide.html"},
        {"C:\\Program Files\\Figurine\\user-guide.html", Host::Windows,
         "file:///C:/Program%20Files/Figurine/user-guide.html"},
        {"\\\\server\\share\\Figurine\\user-guide.html", Host::Windows, "file://server/share/Figurine/user-guide.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(about::FileUrl(c.path, c.host), c.url);
}
