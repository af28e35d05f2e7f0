#include <windows.h>

#include "settings/FileRead.h"
#include "settings/WideText.h"

namespace settings {

// Through the wide API and in binary, so no code page, Ctrl-Z or line-end translation
// changes the bytes.
ReadOutcome ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    char buffer[64 * 1024];
    ReadOutcome outcome = ReadOutcome::Read;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) outcome = ReadOutcome::Failed;
        if (outcome == ReadOutcome::Failed || got == 0) break;
        content.append(buffer, got);
    }
    CloseHandle(file);
    return outcome;
}

}  // namespace settings
