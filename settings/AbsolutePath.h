#pragma once
#include <string_view>

namespace settings {

// Whether `path` names its place from the root of a file system, independent of any
// current folder or drive: "/x" on POSIX; "C:\x", "C:/x" and "\\server\share\x" on Windows
// (where "\x" and "C:x" still depend on the current drive or folder).
bool IsAbsolutePath(std::string_view path);

}  // namespace settings
