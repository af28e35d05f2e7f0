#include "settings/SettingsPath.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace settings {
namespace {

std::optional<std::string> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;  // unset, empty or relative
    return std::string(value);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// mkdir -p with the private mode the XDG rules ask for. Failure is left to the
// first write, which reports it; reads of a missing folder simply give defaults.
void CreateFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::optional<std::string> UserConfigFolder() {
    std::optional<std::string> folder = AbsoluteVariable("XDG_CONFIG_HOME");
    if (!folder) {
        const std::optional<std::string> home = AbsoluteVariable("HOME");
        if (!home) return std::nullopt;
        folder = WithoutTrailingSlashes(*home) + "/.config";
    }
    *folder = WithoutTrailingSlashes(*folder);
    CreateFolders(*folder);
    return folder;
}

std::optional<std::string> SettingsPath(const std::string& executablePath) {
    if (executablePath.empty() || executablePath.back() == '/') return std::nullopt;
    const std::optional<std::string> folder = UserConfigFolder();
    if (!folder) return std::nullopt;
    return (*folder == "/" ? std::string() : *folder) + "/" + IniFileName(executablePath);
}

}  // namespace settings
