#pragma once
// The program keeps text as UTF-8; the Win32 API takes UTF-16. These convert at that seam.
#include <string>
#include <string_view>

namespace settings {

// Bytes that are not UTF-8 (and unpaired surrogates the other way) become U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace settings
