#pragma once
// Telling the user, once, why the settings file is left alone. A bad settings path is
// met again at every read and write; one line on stderr for it is enough.
#include <string>

namespace settings {

// Writes `message` and a line end to stderr, unless the same message was written before.
void NoticeOnce(const std::string& message);

}  // namespace settings
