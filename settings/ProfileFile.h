#pragma once
// The settings file as a profile file: single keys read and written by name, each write
// going straight through to disk. The object holds only the path; every call reads the
// file afresh, so two handlers (or two running copies) never work from a stale copy.
#include <optional>
#include <string>
#include <string_view>

#include "settings/SettingsError.h"

namespace settings {

class ProfileFile {
public:
    // Opening touches no disk. nullopt stands for "no settings file can exist":
    // reads give their defaults and writes throw WriteError.
    explicit ProfileFile(std::optional<std::string> path);

    // Longest value Read returns, in characters (UTF-8 sequences; a stray byte counts as one).
    static constexpr std::size_t kMaxValueLength = 2047;

    // The key's value, or `defaultValue` when the file, section or key is missing or the
    // file cannot be read (see ReadSettingsFile). A key present with an empty value gives "".
    std::string Read(std::string_view section, std::string_view key, std::string_view defaultValue) const {
        return ReadValue(section, key, defaultValue).text;
    }

    // What Read gives, and whether that is the stored value cut to kMaxValueLength: such a
    // text names something else than what was stored, so it is neither used nor written back.
    struct Value {
        std::string text;
        bool cut = false;
    };
    Value ReadValue(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Whether Read gives `value` back whole once it is stored.
    static bool ReadsBackWhole(std::string_view value);

    // Sets the key on disk at once (see WithValue and WriteFileAtomically), holding the
    // SettingsLock. Throws WriteError when the file cannot be read back whole (no regular
    // file, unreadable, larger than kMaxSettingsFileSize) or written, or when the names or
    // the value could not be stored as such (line breaks, "=" in a key, "]" in a section).
    void Write(std::string_view section, std::string_view key, std::string_view value);

    const std::optional<std::string>& Path() const { return path_; }

private:
    std::optional<std::string> path_;
};

}  // namespace settings
