#include "settings/Notice.h"

#include <cstdio>
#include <set>

namespace settings {

void NoticeOnce(const std::string& message) {
    static std::set<std::string> told;
    if (!told.insert(message).second) return;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

}  // namespace settings
