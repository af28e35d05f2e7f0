#include "settings/SettingsPath.h"

namespace settings {
namespace {

// What ends a folder's name in an executable's path.
#ifdef _WIN32
constexpr const char* kFolderSeparators = "\\/";
#else
constexpr const char* kFolderSeparators = "/";
#endif

}  // namespace

std::string IniFileName(const std::string& executablePath) {
    std::string name = executablePath.substr(executablePath.find_last_of(kFolderSeparators) + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".ini";
}

}  // namespace settings
