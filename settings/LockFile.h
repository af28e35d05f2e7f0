#pragma once
// An exclusive advisory lock on a lock file, the system-specific half of SettingsLock. The
// lock file is never removed: removing it would let a third copy lock a new file while a
// second still holds the old one.
#include <cstdint>
#include <string>

namespace settings {

using LockHandle = std::intptr_t;
inline constexpr LockHandle kNoLock = -1;

// Waits a few seconds at most (a save takes milliseconds; longer means the holder is
// stuck); kNoLock when the lock cannot be had.
LockHandle AcquireLockFile(const std::string& lockPath);
void ReleaseLockFile(LockHandle handle);

}  // namespace settings
