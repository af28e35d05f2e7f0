#include "settings/IniText.h"

#include <algorithm>

namespace settings {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Plain loops rather than find_first_of and friends, which test each byte against the
// whole set one call at a time: a megabyte line should cost a megabyte of compares.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

// A value is stored in double quotes when the reader would otherwise change it: blanks at
// either end (which the reader trims) or quotes at both ends (which it strips).
std::string StoredForm(std::string_view value) {
    if (value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()) && !IsQuoted(value)))
        return std::string(value);
    std::string quoted(1, '"');
    quoted.append(value).push_back('"');
    return quoted;
}

std::string_view Unquoted(std::string_view value) {
    return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// One line of the text: [begin, contentEnd) is its content, [contentEnd, end) its line end
// ("\r\n", "\n", "\r" or nothing on the last line).
struct Line {
    enum class Kind { Section, Key, Other };
    Kind kind = Kind::Other;
    std::size_t begin = 0, contentEnd = 0, end = 0;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed, without one pair of surrounding double quotes
};

Line Classify(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end) {
    Line line{Line::Kind::Other, begin, contentEnd, end, {}, {}};
    const std::string_view content = Trimmed(text.substr(begin, contentEnd - begin));
    if (content.empty() || content[0] == ';' || content[0] == '#') return line;
    if (content[0] == '[') {
        const std::size_t close = content.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Kind::Section;
            line.name = Trimmed(content.substr(1, close - 1));
        }
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals != std::string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = Trimmed(content.substr(0, equals));
        line.value = Unquoted(Trimmed(content.substr(equals + 1)));
    }
    return line;
}

// Walks the lines in order; a leading byte-order mark is not part of the first line's content.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text), next_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

    bool Next(Line& line) {
        if (next_ >= text_.size()) return false;
        const std::size_t begin = next_;
        std::size_t contentEnd = begin;
        while (contentEnd < text_.size() && !IsLineBreak(text_[contentEnd])) ++contentEnd;
        std::size_t end = contentEnd;
        if (end < text_.size() && text_[end++] == '\r' && end < text_.size() && text_[end] == '\n') ++end;
        next_ = end;
        line = Classify(text_, begin, contentEnd, end);
        return true;
    }

private:
    std::string_view text_;
    std::size_t next_;
};

// Where a key is, or where it would go.
struct Placement {
    std::optional<Line> keyLine;             // the existing key
    std::optional<std::size_t> insertAfter;  // end of the section's last key (or header) line
};

Placement Locate(std::string_view text, std::string_view section, std::string_view key) {
    Placement placement;
    bool inSection = false;
    LineReader reader(text);
    for (Line line; reader.Next(line);) {
        if (line.kind == Line::Kind::Section) {
            inSection = EqualIgnoringCase(line.name, section);
            if (inSection && !placement.insertAfter) placement.insertAfter = line.end;
        } else if (inSection && line.kind == Line::Kind::Key) {
            if (EqualIgnoringCase(line.name, key)) {
                placement.keyLine = line;
                return placement;
            }
            placement.insertAfter = line.end;
        }
    }
    return placement;
}

bool EndsWithLineBreak(std::string_view text) {
    return !text.empty() && IsLineBreak(text.back());
}

}  // namespace

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
    const Placement placement = Locate(text, section, key);
    if (!placement.keyLine) return std::nullopt;
    return placement.keyLine->value;
}

std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string keyLine = std::string(key) + "=" + StoredForm(value);
    const Placement placement = Locate(text, section, key);
    std::string result;
    result.reserve(text.size() + keyLine.size() + section.size() + 8);
    if (placement.keyLine) {
        result.append(text.substr(0, placement.keyLine->begin));
        result.append(keyLine);
        result.append(text.substr(placement.keyLine->contentEnd));
    } else if (placement.insertAfter) {
        const std::size_t at = *placement.insertAfter;
        result.append(text.substr(0, at));
        if (!EndsWithLineBreak(result)) result.append("\n");
        result.append(keyLine).append("\n");
        result.append(text.substr(at));
    } else {
        result.append(text);
        if (!result.empty() && !EndsWithLineBreak(result)) result.append("\n");
        result.append("[").append(section).append("]\n").append(keyLine).append("\n");
    }
    return result;
}

std::string_view FirstCharacters(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < limit && at < text.size(); ++count) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
        std::size_t continuation = 1;
        while (continuation < length && at + continuation < text.size() &&
               (static_cast<unsigned char>(text[at + continuation]) & 0xC0) == 0x80)
            ++continuation;
        at += continuation == length ? length : 1;
    }
    return text.substr(0, at);
}

bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
    auto isName = [](std::string_view name, char forbidden) {
        return !name.empty() && Trimmed(name) == name &&
               name.find_first_of(std::string{'\r', '\n', '\0', forbidden}) == std::string_view::npos &&
               name[0] != ';' && name[0] != '#' && name[0] != '[';
    };
    return isName(section, ']') && isName(key, '=') &&
           std::none_of(value.begin(), value.end(), IsLineBreak);
}

}  // namespace settings
