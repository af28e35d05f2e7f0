// Windows: LockFileEx over the whole file, released when the handle is closed.
#include <windows.h>

#include <chrono>
#include <thread>

#include "settings/LockFile.h"
#include "settings/WideText.h"

namespace settings {

LockHandle AcquireLockFile(const std::string& lockPath) {
    const HANDLE file = CreateFileW(Widen(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kNoLock;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
            return reinterpret_cast<LockHandle>(file);
        if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CloseHandle(file);
    return kNoLock;
}

void ReleaseLockFile(LockHandle handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace settings
