#pragma once
// Reading a whole file the way the settings file is read: its bytes exactly as they are on disk.
#include <string>

namespace settings {

enum class ReadOutcome { Read, Missing, Failed };

// Fills `content` with the file's bytes. Missing: there is no such file; Failed: it exists
// (or may exist) but cannot be read.
ReadOutcome ReadWholeFile(const std::string& path, std::string& content);

}  // namespace settings
