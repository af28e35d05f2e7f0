#pragma once
// Where the settings file lives: one file per executable name in the user's
// configuration folder, so a renamed program keeps settings of its own.
#include <optional>
#include <string>

namespace settings {

// $XDG_CONFIG_HOME, or $HOME/.config where that is unset, empty or relative;
// created (mode 0700) if missing. nullopt when neither gives an absolute path.
std::optional<std::string> UserConfigFolder();

// Folder + "/" + IniFileName(executablePath); nullopt when there is no folder or the
// path names no file. Built afresh on every call: the environment may have changed.
std::optional<std::string> SettingsPath(const std::string& executablePath);

// The executable's file name with the text after its last dot replaced by "ini",
// or ".ini" appended when it has no dot: "figurine" -> "figurine.ini", "a.b.exe" -> "a.b.ini".
std::string IniFileName(const std::string& executablePath);

}  // namespace settings
