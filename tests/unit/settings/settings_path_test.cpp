#include "settings/SettingsPath.h"

#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "settings/settings_test_support.h"

namespace {

using settings::IniFileName;
using settings::SettingsPath;
using settings_test::ScopedEnv;
using settings_test::TempFolder;

TEST(IniFileName, ReplacesTheTextAfterTheLastDotOfTheFileName) {
    const struct {
        const char* executable;
        const char* expected;
    } cases[] = {
        {"/usr/bin/figurine", "figurine.ini"},
        {"figurine", "figurine.ini"},
        {"/opt/a.b.exe", "a.b.ini"},
        {"/opt/v1.2/figurine", "figurine.ini"},  // dots in folders do not count
        {"/opt/name.", "name.ini"},
        {"/opt/.hidden", ".ini"},
        {"/home/u/my figurine", "my figurine.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(IniFileName(c.executable), c.expected) << c.executable;
}

// The environment decides the folder: XDG_CONFIG_HOME when absolute, else HOME/.config,
// else no settings file at all (never the current folder or "/").
TEST(SettingsPath, FollowsTheXdgRules) {
    const TempFolder temp;
    const std::string xdg = temp / "xdg", home = temp / "home";
    const struct {
        const char* name;
        std::optional<std::string> xdgConfigHome, home;
        std::optional<std::string> expected;
    } cases[] = {
        {"xdg absolute", xdg, home, xdg + "/figurine.ini"},
        {"xdg with trailing slash", xdg + "/", home, xdg + "/figurine.ini"},
        {"xdg absolute, no home", xdg, std::nullopt, xdg + "/figurine.ini"},
        {"xdg unset", std::nullopt, home, home + "/.config/figurine.ini"},
        {"xdg empty", "", home, home + "/.config/figurine.ini"},
        {"xdg relative", "relative/config", home, home + "/.config/figurine.ini"},
        {"no home", std::nullopt, std::nullopt, std::nullopt},
        {"home empty", "", "", std::nullopt},
        {"home relative", "relative", "relative/home", std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedEnv setXdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        const ScopedEnv setHome("HOME", c.home);
        EXPECT_EQ(SettingsPath("/usr/bin/figurine"), c.expected) << c.name;
    }
}

TEST(SettingsPath, CreatesAMissingFolderPrivatelyAndLeavesAnExistingOneAlone) {
    const TempFolder temp;
    const ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnv home("HOME", temp / "new/home");
    ASSERT_EQ(SettingsPath("/usr/bin/figurine"), temp / "new/home/.config/figurine.ini");
    struct stat info {};
    ASSERT_EQ(::stat((temp / "new/home/.config").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ::chmod((temp / "new/home/.config").c_str(), 0755);
    SettingsPath("/usr/bin/figurine");
    ASSERT_EQ(::stat((temp / "new/home/.config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(SettingsPath, IsBuiltAfreshForEachCallAndEachExecutableName) {
    const TempFolder temp;
    const ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    std::optional<std::string> first, second;
    {
        const ScopedEnv home("HOME", temp / "first");
        first = SettingsPath("/usr/bin/figurine");
    }
    {
        const ScopedEnv home("HOME", temp / "second");
        second = SettingsPath("/usr/bin/figurine");
        EXPECT_EQ(SettingsPath("/usr/bin/renamed"), temp / "second/.config/renamed.ini");
    }
    EXPECT_EQ(first, temp / "first/.config/figurine.ini");
    EXPECT_EQ(second, temp / "second/.config/figurine.ini");
}

TEST(SettingsPath, NamesNoFileForAnExecutablePathWithoutAFileName) {
    const TempFolder temp;
    const ScopedEnv xdg("XDG_CONFIG_HOME", temp.Path());
    EXPECT_EQ(SettingsPath(""), std::nullopt);
    EXPECT_EQ(SettingsPath("/usr/bin/"), std::nullopt);
}

}  // namespace
