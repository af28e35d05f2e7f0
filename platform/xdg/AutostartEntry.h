#pragma once
#include <optional>
#include <string>

// Start at log-on on freedesktop desktops: a desktop entry in the user's autostart folder,
// named after the executable's file name, that runs the executable by its full path.
namespace xdg {

// $XDG_CONFIG_HOME/autostart/<file name>.desktop; nullopt when there is no config folder.
std::optional<std::string> AutostartEntryPath(const std::string& executablePath);

// The entry's text, with the path quoted for the Exec key so it stays one argument.
std::string AutostartEntryText(const std::string& executablePath);

// The Exec value for a program run with no arguments: the path quoted and escaped by the
// Desktop Entry rules, so no character in it can add an argument, a field code or a command.
std::string QuoteExec(const std::string& executablePath);

// Writes the entry atomically, creating the folder if needed. Throws settings::WriteError.
void WriteAutostartEntry(const std::string& executablePath);
// Removes this name's entry; nothing happens when it is not there or cannot be removed.
void RemoveAutostartEntry(const std::string& executablePath);

}  // namespace xdg
