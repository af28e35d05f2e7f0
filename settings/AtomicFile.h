#pragma once
// Replacing a file so that, whenever the program dies or the disk fills, the file on
// disk holds either its old content or the new one, never a torn mix or nothing.
#include <string>
#include <string_view>

#include "settings/SettingsError.h"

namespace settings {

// Writes `content` to a temporary file beside `path`, flushes it to disk, gives it the
// old file's permissions and renames it over `path`. The temporary file has no name until
// its content is on disk (where the file system allows it), so a kill mid-write leaves
// nothing behind. A symbolic link at `path` is followed, so the file it points to is the one
// replaced. Throws WriteError(path), also when the path holds anything but a regular file or
// a link to one; a file this user may not write, or a link to a file of another user, is
// left as it is, and one line on stderr says why.
void WriteFileAtomically(const std::string& path, std::string_view content);

// Removes the temporary files that writes to `path` (or to the file a link there points to)
// left behind when their process was killed between naming and renaming them: those named
// ".<file name>.<pid>.<n>.tmp" whose process no longer runs. Never fails.
void RemoveStaleTemporaryFiles(const std::string& path);

}  // namespace settings
