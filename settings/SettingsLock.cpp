#include "settings/SettingsLock.h"

#include <map>

#include "settings/LockFile.h"

namespace settings {
namespace {

struct HeldLock {
    LockHandle handle = kNoLock;
    int depth = 0;
};

// Never destroyed, so that a save run from an exit handler still finds it (see NoticeOnce).
std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock>& held = *new std::map<std::string, HeldLock>;
    return held;
}

}  // namespace

SettingsLock::SettingsLock(const std::string& settingsPath) : lockPath_(settingsPath + ".lock") {
    HeldLock& held = HeldLocks()[lockPath_];
    if (held.depth++ == 0) held.handle = AcquireLockFile(lockPath_);
}

SettingsLock::~SettingsLock() {
    const auto found = HeldLocks().find(lockPath_);
    if (--found->second.depth > 0) return;
    if (found->second.handle != kNoLock) ReleaseLockFile(found->second.handle);
    HeldLocks().erase(found);
}

}  // namespace settings
