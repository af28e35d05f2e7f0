#include "settings/Notice.h"

#include <cstdio>
#include <set>

namespace settings {

void NoticeOnce(const std::string& message) {
    // Never destroyed: the save that runs from an exit handler comes after the destructors of
    // statics first used later than the handler was registered, and may still tell something.
    static std::set<std::string>& told = *new std::set<std::string>;
    if (!told.insert(message).second) return;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

}  // namespace settings
