#pragma once
#include <string>

// Opening things through the desktop without a toolkit: the first xdg-open on PATH, run
// with one argument and never through a shell.
namespace xdg {

// file:// and the path, every byte outside the unreserved set and '/' percent-encoded, so
// the desktop reads it back as one whole name.
std::string FileUrl(const std::string& absolutePath);

// Starts `xdg-open url` detached (the program never waits on it); false when it cannot start.
bool OpenWithDesktop(const std::string& url);

}  // namespace xdg
