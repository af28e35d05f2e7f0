#include "platform/xdg/AutostartEntry.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/AtomicFile.h"
#include "settings/SettingsPath.h"

namespace xdg {

std::optional<std::string> AutostartEntryPath(const std::string& executablePath) {
    const auto config = settings::UserConfigFolder();
    const std::string name = std::filesystem::path(executablePath).filename().string();
    if (!config || name.empty()) return std::nullopt;
    return *config + "/autostart/" + name + ".desktop";
}

std::string QuoteExec(const std::string& executablePath) {
    // First the quoting rule for one argument, then "%" doubled so it is no field code,
    // then the escapes of a string value (which is why a backslash ends up fourfold).
    std::string quoted = "\"";
    for (char c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::string AutostartEntryText(const std::string& executablePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Figurine\n"
           "Comment=An animated figure on the desktop\n"
           "Exec=" + QuoteExec(executablePath) + "\n"
           "Icon=figurine\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void WriteAutostartEntry(const std::string& executablePath) {
    const auto path = AutostartEntryPath(executablePath);
    if (!path) throw settings::WriteError("autostart entry");
    const std::string folder = std::filesystem::path(*path).parent_path().string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw settings::WriteError(*path);
    settings::WriteFileAtomically(*path, AutostartEntryText(executablePath));
}

void RemoveAutostartEntry(const std::string& executablePath) {
    if (const auto path = AutostartEntryPath(executablePath)) ::unlink(path->c_str());
}

}  // namespace xdg
