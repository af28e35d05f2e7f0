#pragma once
// The one file-system step of reading the settings file that differs between systems:
// reading a regular file without ever opening (and so waiting on) anything else.
#include <cstddef>
#include <string>

namespace settings {

enum class RegularFileRead {
    Read,     // `text` holds the file's first bytes, at most `limit` of them
    Missing,  // nothing at the path (a link to nothing included)
    Refused,  // something else is there, or it cannot be read: `why` says which
};

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& text, std::string& why);

}  // namespace settings
