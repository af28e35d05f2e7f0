#pragma once
#include <string>
#include <string_view>

namespace xdg {

// The file URL of an absolute path: an empty host, then the path byte for byte, every byte
// but letters, digits, "-", ".", "_", "~" and "/" percent-encoded. No byte of the path can
// then turn into a host ("//server/share"), a query, a fragment or another character (bytes
// that are not UTF-8 included). "" for a path that does not start with "/".
std::string FileUrl(std::string_view absolutePath);

}  // namespace xdg
