#include "settings/FileReading.h"

#include "settings/Notice.h"
#include "settings/RegularFile.h"

namespace settings {

ReadOutcome ReadSettingsFile(const std::string& path, std::string& text) {
    text.clear();
    std::string why;
    // One byte past the limit tells a file that is too large from one that just fits,
    // whatever size the file claims.
    switch (ReadRegularFile(path, kMaxSettingsFileSize + 1, text, why)) {
    case RegularFileRead::Missing:
        return ReadOutcome::Missing;
    case RegularFileRead::Refused:
        text.clear();
        NoticeOnce("Settings file " + path + " " + why + ": the default settings are used and the file is not written");
        return ReadOutcome::Refused;
    case RegularFileRead::Read:
        break;
    }
    if (text.size() <= kMaxSettingsFileSize) return ReadOutcome::Read;
    // A line cut at the limit would read as a shorter value: drop it too.
    const std::size_t lastLineEnd = text.find_last_of("\r\n", kMaxSettingsFileSize - 1);
    text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    NoticeOnce("Settings file " + path + " is larger than 1 MiB: only its first 1 MiB is read and the file is not written");
    return ReadOutcome::Cut;
}

}  // namespace settings
