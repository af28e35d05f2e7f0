#include "settings/AbsolutePath.h"

namespace settings {

bool IsAbsolutePath(std::string_view path) { return path.starts_with('/'); }

}  // namespace settings
