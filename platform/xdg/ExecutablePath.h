#pragma once
#include <string>

namespace xdg {

// The running program's own path, as the system gives it (/proc/self/exe): the bytes as they
// are, whatever their encoding or length. A program file replaced or removed while it runs
// (an upgrade) keeps the name it was started under. "" when the system gives no path (no
// /proc, a path longer than it reports); one line on stderr then says what that costs.
std::string OwnExecutablePath();

}  // namespace xdg
