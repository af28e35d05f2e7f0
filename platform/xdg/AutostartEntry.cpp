#include "platform/xdg/AutostartEntry.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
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

namespace {

// One argument in double quotes, with the characters the Exec rules reserve inside quotes
// escaped by a backslash and "%" doubled so that it is no field code.
std::string QuotedArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + '"';
}

// The escapes of a string value in a desktop entry (which is why a backslash ends up fourfold).
std::string StringValue(std::string_view text) {
    std::string value;
    for (char c : text) {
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

}  // namespace

std::string QuoteExec(const std::string& executablePath) {
    // GLib looks for the program named first in Exec before it turns "%%" back into "%", so
    // a path holding "%" is never found there. Such a path goes to the shell as its $0, an
    // argument like any other, and the shell runs exactly that file.
    if (executablePath.find('%') != std::string::npos)
        return StringValue("/bin/sh -c " + QuotedArgument("exec \"$0\"") + " " + QuotedArgument(executablePath));
    return StringValue(QuotedArgument(executablePath));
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
    settings::RemoveStaleTemporaryFiles(*path);
    settings::WriteFileAtomically(*path, AutostartEntryText(executablePath));
}

void RemoveAutostartEntry(const std::string& executablePath) {
    if (const auto path = AutostartEntryPath(executablePath)) ::unlink(path->c_str());
}

}  // namespace xdg
