#pragma once
#include <optional>
#include <string>

namespace wayland {

// Asks the user for an existing file or a folder: through the desktop's file-chooser portal
// where one answers, else through a dialog of this program run as a child on the Wayland
// session. Waits (the main loop goes on meanwhile); nullopt when cancelled.
std::optional<std::string> ChooseFile(const std::string& filterCaption);
std::optional<std::string> ChooseFolder(const std::string& caption);

}  // namespace wayland
