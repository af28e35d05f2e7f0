#include <windows.h>
#include <shlobj.h>

#include "settings/SettingsPath.h"
#include "settings/WideText.h"

namespace settings {

// The user's roaming application-data folder, created if it is missing.
std::optional<std::string> UserConfigFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::nullopt;
    std::string path = Narrow(folder);
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> SettingsPath(const std::string& executablePath) {
    if (executablePath.empty() || executablePath.back() == '\\' || executablePath.back() == '/') return std::nullopt;
    const std::optional<std::string> folder = UserConfigFolder();
    if (!folder) return std::nullopt;
    const bool endsInSeparator = folder->back() == '\\' || folder->back() == '/';
    return *folder + (endsInSeparator ? "" : "\\") + IniFileName(executablePath);
}

}  // namespace settings
