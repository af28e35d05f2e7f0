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

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF), which every value of a desktop entry must be.
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

// The bytes as printf's %b reads them back: printable ASCII as it is, a backslash doubled,
// every other byte as an octal escape ("\0377").
std::string OctalEscaped(std::string_view bytes) {
    std::string escaped;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            escaped += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            escaped += c;
        } else {
            escaped += "\\0";
            for (int shift = 6; shift >= 0; shift -= 3) escaped += char('0' + (byte >> shift & 7));
        }
    }
    return escaped;
}

}  // namespace

std::string QuoteExec(const std::string& executablePath) {
    // A desktop entry is UTF-8 text: a path that is not goes into it as escapes, which the
    // shell's printf turns back into the path's bytes for exec (the "x" keeps the command
    // substitution from dropping line ends at the path's end).
    if (!IsUtf8(executablePath))
        return StringValue("/bin/sh -c " + QuotedArgument("p=$(printf '%bx' \"$0\"); exec \"${p%x}\"") + " " +
                           QuotedArgument(OctalEscaped(executablePath)));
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
