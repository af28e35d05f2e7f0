#include "settings/ProfileFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "settings/AtomicFile.h"
#include "settings/IniText.h"

namespace settings {
namespace {

enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    char buffer[64 * 1024];
    ReadOutcome outcome = ReadOutcome::Read;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) outcome = ReadOutcome::Failed;
        if (got <= 0) break;
        content.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return outcome;
}

// Cuts after `limit` UTF-8 characters without splitting a sequence; bytes that do not
// start a well-formed sequence count as one character each.
std::string_view FirstCharacters(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < limit && at < text.size(); ++count) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t continuation = 1;
        while (continuation < length && at + continuation < text.size() &&
               (static_cast<unsigned char>(text[at + continuation]) & 0xC0) == 0x80)
            ++continuation;
        at += continuation == length ? length : 1;
    }
    return text.substr(0, at);
}

}  // namespace

ProfileFile::ProfileFile(std::optional<std::string> path) : path_(std::move(path)) {}

std::string ProfileFile::Read(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const {
    std::string content;
    std::string_view value = defaultValue;
    if (path_ && ReadWholeFile(*path_, content) == ReadOutcome::Read) {
        if (const std::optional<std::string_view> found = FindValue(content, section, key)) value = *found;
    }
    return std::string(FirstCharacters(value, kMaxValueLength));
}

void ProfileFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (!path_) throw WriteError("");
    if (!IsWritable(section, key, value)) throw WriteError(*path_);
    std::string content;
    // A file that exists but cannot be read must not be replaced by one holding a single key.
    if (ReadWholeFile(*path_, content) == ReadOutcome::Failed) throw WriteError(*path_);
    WriteFileAtomically(*path_, WithValue(content, section, key, value));
}

}  // namespace settings
