#pragma once
// Replacing a file so that, whenever the program dies or the disk fills, the file on
// disk holds either its old content or the new one, never a torn mix or nothing.
#include <string>
#include <string_view>

#include "settings/SettingsError.h"

namespace settings {

// Writes `content` to a temporary file beside `path`, flushes it to disk, gives it the
// old file's permissions and renames it over `path`. A symbolic link at `path` is
// followed, so the file it points to is the one replaced. Throws WriteError(path), also
// when the path holds anything but a regular file or a link to one.
void WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace settings
