// POSIX: stat before open, so that a FIFO, a device or a socket is never opened at all.
#include "settings/FileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/Notice.h"

namespace settings {
namespace {

ReadOutcome Refuse(const std::string& path, const std::string& why) {
    NoticeOnce("Settings file " + path + " " + why + ": the default settings are used and the file is not written");
    return ReadOutcome::Refused;
}

ReadOutcome RefuseForError(const std::string& path, int error) {
    return Refuse(path, std::string("cannot be read (") + std::strerror(error) + ")");
}

}  // namespace

ReadOutcome ReadSettingsFile(const std::string& path, std::string& text) {
    text.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? ReadOutcome::Missing : RefuseForError(path, errno);
    if (!S_ISREG(info.st_mode)) return Refuse(path, "is not a regular file");

    // O_NONBLOCK: should the path have turned into a FIFO since the stat, open still returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : RefuseForError(path, errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Refuse(path, "is not a regular file");
    }
    // Reading one byte past the limit tells a file that is too large from one that just
    // fits, whatever size the file claims.
    char buffer[64 * 1024];
    while (text.size() <= kMaxSettingsFileSize) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            text.clear();
            return RefuseForError(path, error);
        }
        if (got == 0) break;
        text.append(buffer, std::size_t(got));
    }
    ::close(fd);
    if (text.size() <= kMaxSettingsFileSize) return ReadOutcome::Read;
    // A line cut at the limit would read as a shorter value: drop it too.
    const std::size_t lastLineEnd = text.find_last_of("\r\n", kMaxSettingsFileSize - 1);
    text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    NoticeOnce("Settings file " + path + " is larger than 1 MiB: only its first 1 MiB is read and the file is not written");
    return ReadOutcome::Cut;
}

}  // namespace settings
