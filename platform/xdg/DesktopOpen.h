#pragma once
#include <string>

namespace xdg {

// Asks the desktop to open `target` (a URL) through the first xdg-open on PATH, handing it
// over as the one argument exactly as it stands: no shell, no re-encoding. Returns at once;
// xdg-open runs in a session of its own, its outcome unexamined, and leaves no zombie behind.
// When there is no xdg-open, one line on stderr says so.
void OpenWithDesktop(const std::string& target);

}  // namespace xdg
