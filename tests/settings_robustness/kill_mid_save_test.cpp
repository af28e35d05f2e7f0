// The program told to end (SIGTERM) and killed 0-30 ms later, while its close-time save runs:
// no temporary file of the settings file or of the autostart entry outlives the next start
// and save, and the settings file still reads.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "platform/xdg/AutostartEntry.h"
#include "settings/ProfileFile.h"
#include "settings/settings_test_support.h"
#include "window/Unit1.h"

namespace {

// The desktop faked, the autostart entry real: a kill may land in either file's write.
struct AutostartOnDisk : FakePlatform {
    void WriteAutostartEntry(const std::string& exe) override { xdg::WriteAutostartEntry(exe); }
    void RemoveAutostartEntry(const std::string& exe) override { xdg::RemoveAutostartEntry(exe); }
};

int closeRequests[2];

void RequestClose(int) { (void)!::write(closeRequests[1], "x", 1); }

// The program's way out in small: SIGTERM becomes a close request, the close saves, then it ends.
[[noreturn]] void RunUntilTerminated(int readyPipe) {
    if (::pipe(closeRequests) != 0) ::_exit(3);
    std::signal(SIGTERM, RequestClose);
    AutostartOnDisk platform;
    TFrm1 form(platform, ShippedSheet());
    form.FormMoved(int(::getpid() % 1000), 77);
    (void)!::write(readyPipe, "x", 1);
    char byte;
    while (::read(closeRequests[0], &byte, 1) != 1) {
    }
    form.FormCloseQuery();
    ::_exit(0);
}

std::size_t TemporaryFilesIn(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().extension() == ".tmp";
    return count;
}

TEST(KillMidSave, NoTemporaryFileOutlivesTheNextStart) {
    const settings_test::TempFolder config;
    const settings_test::ScopedEnv xdg("XDG_CONFIG_HOME", config.Path());
    const std::string path = config / "figurine.ini", autostart = config / "autostart";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    constexpr int kKills = 100;
    int killedMidSave = 0;
    std::size_t leftByKills = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        {  // the next start, and its save at the end
            AutostartOnDisk disk;
            TFrm1 form(disk, ShippedSheet());
            ASSERT_EQ(TemporaryFilesIn(config.Path()), 0u) << "kill " << kill << " (seed " << seed << ")";
            form.FormCloseQuery();
            ASSERT_EQ(TemporaryFilesIn(autostart), 0u) << "kill " << kill << " (seed " << seed << ")";
        }
        const std::string before = settings::ProfileFile(path).Read("Position", "Left", "missing");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            RunUntilTerminated(ready[1]);
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the program did not start";
        ::close(ready[0]);
        ::kill(child, SIGTERM);
        ::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        killedMidSave += WIFSIGNALED(status);
        leftByKills += TemporaryFilesIn(config.Path()) + TemporaryFilesIn(autostart);
        const std::string left = settings::ProfileFile(path).Read("Position", "Left", "missing");
        ASSERT_TRUE(left == before || left == std::to_string(child % 1000)) << "kill " << kill << ": Left=" << left;
    }
    std::cout << kKills << " kills, " << killedMidSave << " before the save had ended, " << leftByKills
              << " temporary files left by them, none after the next start (seed " << seed << ")\n";
}

}  // namespace
