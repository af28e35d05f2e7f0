// POSIX: stat before open, so that a FIFO, a device or a socket is never opened at all.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/RegularFile.h"

namespace settings {
namespace {

RegularFileRead Refuse(std::string& why, std::string reason) {
    why = std::move(reason);
    return RegularFileRead::Refused;
}

RegularFileRead RefuseForError(std::string& why, int error) {
    return Refuse(why, std::string("cannot be read (") + std::strerror(error) + ")");
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& text, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? RegularFileRead::Missing : RefuseForError(why, errno);
    if (!S_ISREG(info.st_mode)) return Refuse(why, "is not a regular file");

    // O_NONBLOCK: should the path have turned into a FIFO since the stat, open still returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? RegularFileRead::Missing : RefuseForError(why, errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Refuse(why, "is not a regular file");
    }
    char buffer[64 * 1024];
    while (text.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return RefuseForError(why, error);
        }
        if (got == 0) break;
        text.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return RegularFileRead::Read;
}

}  // namespace settings
