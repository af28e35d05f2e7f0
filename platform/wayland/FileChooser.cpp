#include "platform/wayland/FileChooser.h"

namespace wayland {

std::optional<std::string> ChooseFile(const std::string&) { return std::nullopt; }
std::optional<std::string> ChooseFolder(const std::string&) { return std::nullopt; }

}  // namespace wayland
