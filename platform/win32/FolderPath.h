#pragma once
#include <windows.h>
#include <shtypes.h>

#include <optional>
#include <string>

namespace win32 {

// The whole file-system path of a shell item (the folder browser's choice), also beyond
// MAX_PATH; nothing when it has none or when the shell cannot say it. Shells that keep to
// MAX_PATH (Wine's) return a long path cut, and report success: a path that may have been
// cut is built again from the item's parent and the item's own name in it.
std::optional<std::wstring> FileSystemPath(PCIDLIST_ABSOLUTE item);

}  // namespace win32
