#include "settings/AtomicFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/xdg/AutostartEntry.h"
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

// What a write does in a child process set up by `prepare` (another user, another view of the
// system): kWritten, kFailed (WriteError), or the status `prepare` ended the child with.
constexpr int kWritten = 0, kFailed = 1;
int WriteInChild(const std::function<void()>& prepare, const std::function<void()>& write) {
    const pid_t child = ::fork();
    if (child == 0) {
        prepare();
        try {
            write();
        } catch (const WriteError&) {
            ::_exit(kFailed);
        }
        ::_exit(kWritten);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

constexpr uid_t kUser = 65534;  // nobody: an ordinary user

void BecomeOrdinaryUser() {
    if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(3);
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

// Who may replace what, for the settings file and the autostart entry alike: the writer is an
// ordinary user (nobody, 65534) in a folder of its own; the other user is root.
TEST(WriteFileAtomically, LeavesAlonePlainlyReadOnlyFilesAndLinksToAnotherUsersFile) {
    if (!settings_test::RunningAsRoot()) GTEST_SKIP() << "needs root to make the files of two users";
    const struct {
        const char* what;
        mode_t mode;         // of the file the path leads to
        bool throughLink;    // the path is a link to the file, which lies in a folder of its own
        bool othersFile;     // the file belongs to root
        bool replaced;
    } cases[] = {
        {"own file", 0644, false, false, true},
        {"own read-only file", 0444, false, false, false},
        {"link to own file", 0644, true, false, true},
        {"link to own read-only file", 0444, true, false, false},
        {"link to root's file anyone may write", 0666, true, true, false},
    };
    const struct {
        const char* what;
        std::string file;  // relative to the config folder
        void (*write)(const std::string& config);
    } writers[] = {
        {"settings file", "figurine.ini",
         [](const std::string& config) { settings::ProfileFile(config + "/figurine.ini").Write("Execute", "Value", "new"); }},
        {"autostart entry", "autostart/figurine.desktop",
         [](const std::string& config) {
             ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
             xdg::WriteAutostartEntry("/opt/figurine/bin/figurine");
         }},
    };
    for (const auto& writer : writers) {
        for (const auto& c : cases) {
            const TempFolder temp;
            const std::string config = temp / "config", path = config + "/" + writer.file;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::filesystem::create_directories(temp / "elsewhere");
            const std::string file = c.throughLink ? temp / "elsewhere/file" : path;
            WriteText(file, "[Execute]\nValue=old\n");
            if (c.throughLink) std::filesystem::create_symlink(file, path);
            for (const std::string& owned : {temp.Path(), config, std::filesystem::path(path).parent_path().string(),
                                             temp / "elsewhere"})
                ASSERT_EQ(::chown(owned.c_str(), kUser, kUser), 0);
            ASSERT_EQ(::lchown(path.c_str(), kUser, kUser), 0);
            ASSERT_EQ(::chown(file.c_str(), c.othersFile ? 0 : kUser, c.othersFile ? 0 : kUser), 0);
            ::chmod(file.c_str(), c.mode);
            struct stat before {};
            ::stat(file.c_str(), &before);

            const std::string told = temp / "stderr";
            const int status = WriteInChild(
                [&] {
                    ::dup2(::open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDERR_FILENO);
                    BecomeOrdinaryUser();
                },
                [&] { writer.write(config); });
            const std::string where = std::string(writer.what) + ", " + c.what;
            EXPECT_EQ(status, c.replaced ? kWritten : kFailed) << where;
            struct stat after {};
            ::stat(path.c_str(), &after);
            EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << where;
            EXPECT_EQ(after.st_uid, c.othersFile ? 0u : kUser) << where;
            if (!c.replaced) {
                EXPECT_EQ(ReadText(path), "[Execute]\nValue=old\n") << where;
            }
            EXPECT_EQ(c.throughLink, std::filesystem::is_symlink(path)) << where;
            const std::string stderrText = ReadText(told);
            EXPECT_EQ(std::ranges::count(stderrText, '\n'), c.replaced ? 0 : 1) << where << ": " << stderrText;
            if (!c.replaced) {
                EXPECT_NE(stderrText.find(path), std::string::npos) << where << ": " << stderrText;
            }
        }
    }
}

// An unnamed file is linked in through /proc, or by its descriptor (which older kernels allow
// only a privileged user; there the write takes a named temporary file instead).
TEST(WriteFileAtomically, WithoutProcAnOrdinaryUsersWriteStillGoesThrough) {
    if (!settings_test::RunningAsRoot()) GTEST_SKIP() << "needs root to hide /proc and become another user";
    const TempFolder temp;
    const std::string path = temp / "figurine.ini";
    WriteText(path, "old");
    ASSERT_EQ(::chown(temp.Path().c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0);
    const int status = WriteInChild(
        [] {  // an empty /proc in a mount namespace of the child's own
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                ::_exit(4);
            BecomeOrdinaryUser();
            if (::access("/proc/self/fd", F_OK) == 0) ::_exit(5);
        },
        [&] { WriteFileAtomically(path, "new"); });
    if (status == 4) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(status, kWritten) << "5: /proc still there";
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(EntriesIn(temp.Path()), 1u) << "no temporary file left behind";
}

// A file system without unnamed files answers O_TMPFILE with EOPNOTSUPP: imitated for every
// file system by a seccomp filter on open, the write takes a named temporary file and leaves
// none behind.
TEST(WriteFileAtomically, WithoutUnnamedFilesAWriteTakesANamedTemporaryFile) {
    const TempFolder temp;
    const std::string path = temp / "figurine.ini";
    WriteText(path, "old");
    const int status = WriteInChild(
        [&] {
            constexpr std::uint32_t kUnnamed = O_TMPFILE & ~O_DIRECTORY;
            sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags' low half
                BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            const sock_fprog program{std::uint16_t(std::size(filter)), filter};
            if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
                ::_exit(4);
            if (::open(temp.Path().c_str(), O_TMPFILE | O_WRONLY, 0600) >= 0 || errno != EOPNOTSUPP) ::_exit(5);
        },
        [&] { WriteFileAtomically(path, "new"); });
    if (status == 4) GTEST_SKIP() << "no seccomp filters here";
    EXPECT_EQ(status, kWritten) << "5: the filter let unnamed files through";
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(EntriesIn(temp.Path()), 1u) << "no temporary file left behind";
}

}  // namespace
