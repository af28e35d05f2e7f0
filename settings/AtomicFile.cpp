#include "settings/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

// Closes the descriptor and removes the temporary file unless the rename happened.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) {
        static std::atomic<unsigned> counter{std::random_device{}()};
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            const std::size_t slash = target.find_last_of('/');
            name_ = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + "." +
                    std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
            // 0666 lets the umask decide the mode of a first-created file.
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        created_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !renamed_) ::unlink(name_.c_str());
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

    // close() may report a deferred write error (e.g. on network file systems).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    bool RenameOver(const std::string& target) {
        renamed_ = ::rename(name_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

// The file a write really replaces: the target of a symbolic link, so the link survives.
// nullopt for anything but a regular file, a link to one, or nothing: a folder, a device,
// a FIFO or a socket is never replaced, nor a link that leads nowhere.
std::optional<std::string> ReplaceableTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::optional(path) : std::nullopt;
    std::string target = path;
    if (S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
        target = resolved;
        if (::stat(target.c_str(), &info) != 0) return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    return target;
}

void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // makes the rename itself durable; the content is already safe
    ::close(fd);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    const std::optional<std::string> target = ReplaceableTarget(path);
    if (!target) throw WriteError(path);
    TemporaryFile temporary(*target);
    if (!temporary.IsOpen()) throw WriteError(path);

    struct stat old {};
    if (::stat(target->c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) throw WriteError(path);  // changed since the check
        if (::fchmod(temporary.Descriptor(), old.st_mode & 07777) != 0) throw WriteError(path);
    }
    if (!temporary.WriteAll(content) || ::fsync(temporary.Descriptor()) != 0 || !temporary.Close() ||
        !temporary.RenameOver(*target))
        throw WriteError(path);
    SyncFolderOf(*target);
}

}  // namespace settings
