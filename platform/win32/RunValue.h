#pragma once
#include <string>

// Start at log-on on Windows: a string value under the current user's Run key, named after
// the executable's file name, holding the command line that starts it.
namespace win32 {

inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// "C:\Program Files\Figurine\figurine.exe" -> "figurine.exe".
std::string RunValueName(const std::string& executablePath);
// The full path in double quotes: unquoted, a path with spaces would be split by the shell
// into a program and arguments.
std::string RunValueData(const std::string& executablePath);

// Writes the value (REG_SZ). Throws settings::WriteError when the key cannot be opened or written.
void WriteRunValue(const std::string& executablePath);
// Deletes this name's value; nothing happens when it is not there or the key cannot be opened.
void RemoveRunValue(const std::string& executablePath);

}  // namespace win32
