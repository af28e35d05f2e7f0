#include "platform/xdg/ExecutablePath.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/Notice.h"

namespace xdg {

std::string OwnExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            settings::NoticeOnce(std::string("The program cannot tell its own path (/proc/self/exe: ") +
                                 std::strerror(errno) +
                                 "): no settings are read or written, and autostart is left as it is");
            return {};
        }
        if (std::size_t(length) < path.size()) {
            path.resize(std::size_t(length));
            break;
        }
        path.resize(path.size() * 2);  // maybe cut: ask again with more room
    }
    // The system marks a program file that is gone since the start; the name stays the same.
    constexpr std::string_view kGone = " (deleted)";
    struct stat info {};
    if (path.ends_with(kGone) && ::lstat(path.c_str(), &info) != 0) path.resize(path.size() - kGone.size());
    return path;
}

}  // namespace xdg
