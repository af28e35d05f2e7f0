#pragma once
// Where "About..." leads: the user guide installed with the program, found from where the
// executable is, so the link works on every machine without a network.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window/Host.h"

namespace about {

inline constexpr std::string_view kUserGuideName = "user-guide.html";

// The places the guide may be, best first: on Linux <prefix>/share/doc/figurine/ for
// <prefix>/bin/figurine, then beside the executable (a build folder), then the system's
// own /usr/share/doc/figurine/; on Windows beside the executable.
std::vector<std::string> UserGuideCandidates(std::string_view executablePath, cli::Host host);

// The first candidate that isAFile accepts; the first candidate when none does (the
// browser then names the file that is missing).
std::string UserGuidePath(std::string_view executablePath, cli::Host host,
                          const std::function<bool(const std::string&)>& isAFile);

// A file:// URL for an absolute path, every byte outside the unreserved set and '/'
// percent-encoded; a Windows path gets forward slashes ("file:///C:/...", "file://host/...").
std::string FileUrl(std::string_view absolutePath, cli::Host host);

}  // namespace about
