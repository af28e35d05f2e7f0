#pragma once
// Reading the settings file without trusting what sits at its path: only a regular file
// (or a link to one) is read, never waited on, and never more than a settings file can
// sensibly hold.
#include <cstddef>
#include <string>

namespace settings {

// A settings file is a few hundred bytes; text past this size is treated as absent.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t(1) << 20;

enum class ReadOutcome {
    Read,     // `text` holds the whole file
    Cut,      // `text` holds the file's first kMaxSettingsFileSize bytes up to their last line end
    Missing,  // nothing at the path (a link to nothing included)
    Refused,  // not a regular file, or it cannot be read: its content is unknown
};

// Reads the file at `path` into `text` (emptied first). Every outcome but Read and Missing
// is told once on stderr, with the reason.
ReadOutcome ReadSettingsFile(const std::string& path, std::string& text);

}  // namespace settings
