#include "settings/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/Notice.h"

namespace settings {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// ".<file name>.<pid>.<n>.tmp" beside the target: a name no reader takes for the file itself,
// and one that says which process made it.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{std::random_device{}()};
    const std::size_t slash = target.find_last_of('/');
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + ".tmp";
}

// The new content on its way to the target. An unnamed file (O_TMPFILE) gets its temporary
// name only once its content is on disk, just before the rename; a file system without
// unnamed files gets a named one from the start. Closes the descriptor, and removes the
// temporary name unless the rename took it.
class TemporaryFile {
public:
    enum class Kind { Unnamed, Named };

    TemporaryFile(const std::string& target, Kind kind) : target_(target) {
        // 0666 lets the umask decide the mode of a first-created file.
        if (kind == Kind::Unnamed) {
            fd_ = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            return;
        }
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = TemporaryName(target);
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        named_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (named_ && !renamed_) ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    bool WriteAll(std::string_view content) {
        while (!content.empty()) {
            const ssize_t written = ::write(fd_, content.data(), content.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            content.remove_prefix(std::size_t(written));
        }
        return true;
    }

    // Links an unnamed file in under a temporary name (rename cannot move an unnamed file, and
    // linking cannot replace the target). Through /proc for any user; AT_EMPTY_PATH where
    // /proc is missing works for a privileged one.
    bool GiveName() {
        if (named_) return true;
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100 && !named_; ++attempt) {
            name_ = TemporaryName(target_);
            named_ = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                     (errno != EEXIST && ::linkat(fd_, "", AT_FDCWD, name_.c_str(), AT_EMPTY_PATH) == 0);
            if (!named_ && errno != EEXIST) return false;
        }
        return named_;
    }

    // close() may report a deferred write error (e.g. on network file systems).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    bool RenameOverTarget() {
        renamed_ = ::rename(name_.c_str(), target_.c_str()) == 0;
        return renamed_;
    }

private:
    std::string target_;
    std::string name_;
    int fd_ = -1;
    bool named_ = false;
    bool renamed_ = false;
};

// The file a write really replaces: the target of a symbolic link, so the link survives.
struct Replaceable {
    std::string target;
    bool exists = false;       // `info` then describes it
    bool throughLink = false;  // `target` is where a link at the path leads
    struct stat info {};
};

// nullopt for anything but a regular file, a link to one, or nothing: a folder, a device,
// a FIFO or a socket is never replaced, nor a link that leads nowhere.
std::optional<Replaceable> ReplaceableTarget(const std::string& path) {
    Replaceable found{path};
    if (::lstat(path.c_str(), &found.info) != 0) return errno == ENOENT ? std::optional(found) : std::nullopt;
    if (S_ISLNK(found.info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
        found.target = resolved;
        found.throughLink = true;
        if (::stat(found.target.c_str(), &found.info) != 0) return std::nullopt;
    }
    if (!S_ISREG(found.info.st_mode)) return std::nullopt;
    found.exists = true;
    return found;
}

// A file the user may not write stays as it is, although the folder would let it be
// replaced; so does another user's file that a link leads to (replacing it would make it
// this user's). One line tells why, as the settings layer does for a file it cannot read.
void RefuseToReplace(const std::string& path, const char* why) {
    NoticeOnce(path + " " + why + ": it is not replaced");
    throw WriteError(path);
}

void SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // makes the rename itself durable; the content is already safe
    ::close(fd);
}

// The pid in ".<name>.<pid>.<n>.tmp", or nullopt when `entry` is no temporary file of `name`.
std::optional<pid_t> TemporaryFileOwner(std::string_view entry, std::string_view name) {
    std::string prefix(1, '.');
    prefix.append(name).append(1, '.');
    if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return std::nullopt;
    std::string_view rest = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, pid);
    if (error != std::errc() || end != rest.data() + dot || pid <= 0) return std::nullopt;
    for (char c : rest.substr(dot + 1))
        if (c < '0' || c > '9') return std::nullopt;
    return pid;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    const std::optional<Replaceable> replaced = ReplaceableTarget(path);
    if (!replaced) throw WriteError(path);
    const std::string& target = replaced->target;
    if (replaced->exists) {
        if (replaced->throughLink && replaced->info.st_uid != ::geteuid())
            RefuseToReplace(path, "is a link to a file of another user");
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
            RefuseToReplace(path, "is read-only for this user");
    }

    for (const auto kind : {TemporaryFile::Kind::Unnamed, TemporaryFile::Kind::Named}) {
        TemporaryFile temporary(target, kind);
        // A file system without unnamed files (or a kernel without them) gets a named one.
        if (!temporary.IsOpen() && kind == TemporaryFile::Kind::Unnamed) continue;
        if (!temporary.IsOpen()) throw WriteError(path);
        if (replaced->exists && ::fchmod(temporary.Descriptor(), replaced->info.st_mode & 07777) != 0)
            throw WriteError(path);
        if (!temporary.WriteAll(content) || ::fsync(temporary.Descriptor()) != 0) throw WriteError(path);
        if (!temporary.GiveName()) {
            if (kind == TemporaryFile::Kind::Unnamed) continue;  // no /proc to link it from
            throw WriteError(path);
        }
        if (!temporary.Close() || !temporary.RenameOverTarget()) throw WriteError(path);
        SyncFolderOf(target);
        return;
    }
}

void RemoveStaleTemporaryFiles(const std::string& path) {
    const std::optional<Replaceable> replaced = ReplaceableTarget(path);
    if (!replaced) return;
    const std::string folder = FolderOf(replaced->target), name = FileNameOf(replaced->target);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> owner = TemporaryFileOwner(entry->d_name, name);
        // kill(pid, 0) tells whether such a process exists without sending anything.
        if (!owner || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
        struct stat found {};
        if (::fstatat(::dirfd(listing), entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(found.st_mode))
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace settings
