// What the desktop is handed to open a bound path: the file URL, and xdg-open started with it.
#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/xdg/DesktopOpen.h"
#include "platform/xdg/FileUrl.h"
#include "settings/settings_test_support.h"

namespace {

using settings_test::ReadText;
using settings_test::WriteText;

TEST(FileUrl, HasNoHostAndNamesExactlyThePathsBytes) {
    const struct {
        std::string path, url;
    } cases[] = {
        {"/home/me/plan.txt", "file:///home/me/plan.txt"},
        {"/home/me/My Notes/a-b_c.~1", "file:///home/me/My%20Notes/a-b_c.~1"},
        {"//tmp/x", "file:////tmp/x"},  // "tmp" is no host
        {"//evil.example.org/share/x", "file:////evil.example.org/share/x"},
        {"/", "file:///"},
        {"/a%20b/100%", "file:///a%2520b/100%25"},  // a "%" is itself encoded, never taken as an escape
        {"/q?x=1#frag;p", "file:///q%3Fx%3D1%23frag%3Bp"},
        {"/z\xC3\xABl", "file:///z%C3%ABl"},
        {"/bad\xFF\xFE byte", "file:///bad%FF%FE%20byte"},  // not UTF-8: the bytes, not U+FFFD
        {"/new\nline\t\x01", "file:///new%0Aline%09%01"},
        {"/'\"`$\\", "file:///%27%22%60%24%5C"},
        {"relative/x", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(xdg::FileUrl(c.path), c.url) << c.path;
}

// xdg-open gets the text as its one argument, byte for byte, through no shell; the call returns
// without waiting for it, and no child of the program is left unreaped.
TEST(OpenWithDesktop, StartsXdgOpenWithTheTextAsItsOneArgumentAndLeavesNoZombie) {
    const settings_test::TempFolder temp;
    const std::string log = temp / "calls", done = temp / "done";
    WriteText(temp / "xdg-open", "#!/bin/sh\n{ printf '%s' \"$#\"; printf '\\t%s' \"$@\"; } > '" + log +
                                     "'\nmv '" + log + "' '" + done + "'\n");
    std::filesystem::permissions(temp / "xdg-open", std::filesystem::perms::owner_all);
    const settings_test::ScopedEnv path("PATH", "relative:" + temp.Path() + ":/usr/bin:/bin");
    const std::string target = "file:///a%20b/$(id)`id`;\"q\" *";
    xdg::OpenWithDesktop(target);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child of the program is left";
    EXPECT_EQ(errno, ECHILD);
    for (int tries = 0; tries < 500 && !std::filesystem::exists(done); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadText(done), "1\t" + target);
}

}  // namespace
