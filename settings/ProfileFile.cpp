#include "settings/ProfileFile.h"

#include "settings/AtomicFile.h"
#include "settings/FileReading.h"
#include "settings/IniText.h"
#include "settings/SettingsLock.h"

namespace settings {

ProfileFile::ProfileFile(std::optional<std::string> path) : path_(std::move(path)) {}

ProfileFile::Value ProfileFile::ReadValue(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const {
    std::string content;
    std::string_view value = defaultValue;
    if (path_) {
        const ReadOutcome outcome = ReadSettingsFile(*path_, content);
        if (outcome == ReadOutcome::Read || outcome == ReadOutcome::Cut) {
            if (const std::optional<std::string_view> found = FindValue(content, section, key)) value = *found;
        }
    }
    const std::string_view kept = FirstCharacters(value, kMaxValueLength);
    return {std::string(kept), kept.size() < value.size()};
}

bool ProfileFile::ReadsBackWhole(std::string_view value) {
    return FirstCharacters(value, kMaxValueLength).size() == value.size();
}

void ProfileFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (!path_) throw WriteError("");
    if (!IsWritable(section, key, value)) throw WriteError(*path_);
    const SettingsLock lock(*path_);
    std::string content;
    // Only a file read whole may be replaced: one that cannot be read (or not all of it)
    // must not turn into a file holding a single key.
    const ReadOutcome outcome = ReadSettingsFile(*path_, content);
    if (outcome != ReadOutcome::Read && outcome != ReadOutcome::Missing) throw WriteError(*path_);
    WriteFileAtomically(*path_, WithValue(content, section, key, value));
}

}  // namespace settings
