#include "window/UserGuide.h"

namespace about {
namespace {

constexpr std::string_view kInstalledFolder = "share/doc/figurine";

std::string_view Separators(cli::Host host) { return host == cli::Host::Windows ? "\\/" : "/"; }

// The folder holding an absolute path, without its trailing separator ("" for the root).
std::string_view Folder(std::string_view path, cli::Host host) {
    const std::size_t last = path.find_last_of(Separators(host));
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::vector<std::string> UserGuideCandidates(std::string_view executablePath, cli::Host host) {
    const std::string_view folder = Folder(executablePath, host);
    if (host == cli::Host::Windows) return {std::string(folder) + "\\" + std::string(kUserGuideName)};
    // <prefix>/bin/figurine -> <prefix>/share/doc/figurine/; "" stands for the root folder.
    const std::string name = "/" + std::string(kUserGuideName);
    std::vector<std::string> candidates{std::string(Folder(folder, host)) + "/" + std::string(kInstalledFolder) + name,
                                        std::string(folder) + name};
    const std::string system = "/usr/" + std::string(kInstalledFolder) + name;
    if (candidates.front() != system) candidates.push_back(system);
    return candidates;
}

std::string UserGuidePath(std::string_view executablePath, cli::Host host,
                          const std::function<bool(const std::string&)>& isAFile) {
    const std::vector<std::string> candidates = UserGuideCandidates(executablePath, host);
    for (const std::string& candidate : candidates)
        if (isAFile(candidate)) return candidate;
    return candidates.front();
}

std::string FileUrl(std::string_view absolutePath, cli::Host host) {
    std::string path(absolutePath);
    std::string url = "file://";
    if (host == cli::Host::Windows) {
        for (char& c : path)
            if (c == '\\') c = '/';
        if (path.starts_with("//")) {
            path.erase(0, 2);  // \\server\share\file -> file://server/share/file
        } else {
            url += '/';  // C:/dir -> file:///C:/dir
        }
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : path) {
        if (Unreserved(c) || c == '/' || (host == cli::Host::Windows && c == ':')) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace about
