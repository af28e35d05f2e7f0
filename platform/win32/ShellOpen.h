#pragma once
#include <windows.h>

#include <string>

namespace win32 {

// Asks the shell to "open" `target` (a file, a folder or a web address) as one whole name,
// without parameters, and returns at once: the request runs on a thread of its own, so a
// slow target (a network share, a sleeping disk, a program slow to answer) neither stops
// the animation nor delays the click. The thread ends with its request; its outcome is not
// looked at. `owner` is the window any message of the shell's belongs to.
void ShellOpen(HWND owner, const std::wstring& target, int showCommand);

}  // namespace win32
