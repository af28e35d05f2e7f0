#pragma once
// Keeps two running copies of the program from interleaving their writes to one settings
// file: whoever holds the lock writes all of its keys before the other starts.
#include <string>

namespace settings {

// An advisory lock on a lock file beside the settings file ("<settings path>.lock"), held
// for the object's lifetime. Nested locks on the same path in one process are free, so a
// whole save can hold it around single writes that take it too. When the lock cannot be
// had (no folder yet, a read-only folder, a holder that never lets go within a few
// seconds) the writes go ahead without it: each of them still replaces the file whole.
class SettingsLock {
public:
    explicit SettingsLock(const std::string& settingsPath);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
    std::string lockPath_;
};

}  // namespace settings
