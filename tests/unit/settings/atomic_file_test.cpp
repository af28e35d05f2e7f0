#include "settings/AtomicFile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "settings/ProfileFile.h"
#include "settings/settings_test_support.h"

namespace {

using settings::WriteError;
using settings::WriteFileAtomically;
using settings_test::ReadText;
using settings_test::TempFolder;
using settings_test::WriteText;

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Files in the folder apart from the lock file a profile write leaves beside the settings.
std::size_t EntriesIn(const std::string& folder) {
    return std::size_t(std::ranges::count_if(std::filesystem::directory_iterator(folder), [](const auto& entry) {
        return entry.path().extension() != ".lock";
    }));
}

TEST(WriteFileAtomically, ReplacesTheContentAndKeepsThePermissions) {
    const TempFolder temp;
    const std::string path = temp / "figurine.ini";
    WriteText(path, "old");
    ::chmod(path.c_str(), 0640);
    WriteFileAtomically(path, "new");
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(EntriesIn(temp.Path()), 1u) << "no temporary file left behind";
}

TEST(WriteFileAtomically, GivesAFirstFileTheModeTheUmaskAllows) {
    const TempFolder temp;
    const mode_t old = ::umask(027);
    WriteFileAtomically(temp / "new.ini", "x");
    ::umask(old);
    EXPECT_EQ(ModeOf(temp / "new.ini"), 0640u);
}

TEST(WriteFileAtomically, WritesThroughASymbolicLinkAndKeepsTheLink) {
    const TempFolder temp;
    std::filesystem::create_directory(temp / "dotfiles");
    WriteText(temp / "dotfiles/figurine.ini", "old");
    std::filesystem::create_symlink(temp / "dotfiles/figurine.ini", temp / "figurine.ini");
    WriteFileAtomically(temp / "figurine.ini", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "figurine.ini"));
    EXPECT_EQ(ReadText(temp / "dotfiles/figurine.ini"), "new");
}

// A full disk, imitated by a file-size limit (which binds root as well): the write fails
// part-way through the temporary file, and the settings on disk stay as they were.
TEST(WriteFileAtomically, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    const TempFolder temp;
    const std::string path = temp / "figurine.ini";
    const std::string before = "[Position]\nLeft=10\n[Scale]\nValue=2\n";
    WriteText(path, before);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // turn the limit into an EFBIG write error
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            settings::ProfileFile(path).Write("Execute", "Value", std::string(2 * 4096, 'x'));
        } catch (const WriteError& error) {
            ::_exit(std::string(error.what()) == "Unable to write to " + path ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: wrong message";
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(EntriesIn(temp.Path()), 1u) << "no temporary file left behind";
}

TEST(WriteFileAtomically, NeverReplacesAFolder) {
    const TempFolder temp;
    std::filesystem::create_directory(temp / "figurine.ini");
    EXPECT_THROW(WriteFileAtomically(temp / "figurine.ini", "x"), WriteError);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "figurine.ini"));
    EXPECT_EQ(EntriesIn(temp.Path()), 1u);
}

}  // namespace
