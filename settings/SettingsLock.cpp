// POSIX: flock(2) on a lock file that is never removed (removing it would let a third copy
// lock a new file while the second still holds the old one).
#include "settings/SettingsLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace settings {
namespace {

struct HeldLock {
    int fd = -1;  // -1: taken without a lock file
    int depth = 0;
};

std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock> held;
    return held;
}

int Acquire(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    // A save takes milliseconds; waiting for longer means the holder is stuck.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return fd;
}

}  // namespace

SettingsLock::SettingsLock(const std::string& settingsPath) : lockPath_(settingsPath + ".lock") {
    HeldLock& held = HeldLocks()[lockPath_];
    if (held.depth++ == 0) held.fd = Acquire(lockPath_);
}

SettingsLock::~SettingsLock() {
    const auto found = HeldLocks().find(lockPath_);
    if (--found->second.depth > 0) return;
    if (found->second.fd >= 0) ::close(found->second.fd);  // closing releases the lock
    HeldLocks().erase(found);
}

}  // namespace settings
