// Windows: the handle's type is asked before anything is read, so a pipe, a console or
// another device at the settings path is never read from (nor waited on).
#include <windows.h>

#include <algorithm>
#include <string>

#include "settings/RegularFile.h"
#include "settings/WideText.h"

namespace settings {
namespace {

RegularFileRead Refuse(std::string& why, std::string reason) {
    why = std::move(reason);
    return RegularFileRead::Refused;
}

RegularFileRead RefuseForError(std::string& why, DWORD error) {
    return Refuse(why, "cannot be read (error " + std::to_string(error) + ")");
}

RegularFileRead MissingOrRefused(std::string& why, DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return RegularFileRead::Missing;
    return RefuseForError(why, error);
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& text, std::string& why) {
    const std::wstring widePath = Widen(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return MissingOrRefused(why, GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Refuse(why, "is not a regular file");

    // Binary through the wide API: no code page, Ctrl-Z or line-end translation.
    const HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return MissingOrRefused(why, GetLastError());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return Refuse(why, "is not a regular file");
    }
    char buffer[64 * 1024];
    RegularFileRead outcome = RegularFileRead::Read;
    while (text.size() < limit) {
        DWORD got = 0;
        const DWORD wanted = DWORD(std::min(sizeof buffer, limit - text.size()));
        if (!ReadFile(file, buffer, wanted, &got, nullptr)) {
            outcome = RefuseForError(why, GetLastError());
            break;
        }
        if (got == 0) break;
        text.append(buffer, got);
    }
    CloseHandle(file);
    return outcome;
}

}  // namespace settings
