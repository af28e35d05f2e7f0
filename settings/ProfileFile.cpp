#include "settings/ProfileFile.h"

#include "settings/AtomicFile.h"
#include "settings/FileRead.h"
#include "settings/IniText.h"

namespace settings {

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
