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
