#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "settings/FileRead.h"

namespace settings {

ReadOutcome ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    char buffer[64 * 1024];
    ReadOutcome outcome = ReadOutcome::Read;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) outcome = ReadOutcome::Failed;
        if (got <= 0) break;
        content.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return outcome;
}

}  // namespace settings
