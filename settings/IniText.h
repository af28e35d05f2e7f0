#pragma once
// The INI text itself, apart from any file: finding a key and producing the text with
// one key set. Both work on whatever bytes the file holds, garbage included, in one
// pass over the text.
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// The value of the first `key` inside a section named `section` (names compared
// without regard to ASCII letter case; same-named sections count as one), with
// surrounding blanks removed, then one pair of surrounding double quotes. nullopt when
// there is no such key.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key);

// `text` with section/key set to `value`: an existing key's line is replaced in place,
// a new key goes after the last key of its section, a new section at the end of the
// text. Every other byte stays as it was; lines added end in "\n". A value with blanks at
// either end, or with double quotes at both, is written inside double quotes, so that
// FindValue gives it back exactly.
std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

// The first `limit` UTF-8 characters of `text`, never splitting a sequence; a byte
// that does not start a well-formed sequence counts as one character.
std::string_view FirstCharacters(std::string_view text, std::size_t limit);

// Whether a section/key/value can be written so that it reads back as itself and
// cannot break other lines: names non-empty, without line breaks or NUL, without
// surrounding blanks, a key without "=", a section without "]"; a value without line breaks.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value);

}  // namespace settings
