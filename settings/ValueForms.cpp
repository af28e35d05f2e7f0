#include "settings/ValueForms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace settings {
namespace {

[[noreturn]] void Fail(std::string_view text, const char* form) {
    throw ParseError("'" + std::string(text) + "' is not a valid " + form);
}

bool IsDecimalInteger(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool EqualIgnoringCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerWord[i]) return false;
    }
    return true;
}

// Parses `text` with `separator` as its decimal point; nullopt unless all of it is one
// finite number in plain or exponent form.
std::optional<double> TryParseWithSeparator(std::string_view text, char separator) {
    if (text.empty() || text.find_first_not_of("0123456789+-eE.,") != std::string_view::npos)
        return std::nullopt;  // also keeps out "inf", "nan" and hex digits
    std::string normalized(text);
    for (char& c : normalized) {
        if (c == separator) c = '.';
        else if (c == '.' || c == ',') return std::nullopt;  // not this locale's separator
    }
    double value = 0;
    const char* end = normalized.data() + normalized.size();
    const auto [stop, error] = std::from_chars(normalized.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

int ParseInteger(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (!IsDecimalInteger(text) || error != std::errc() || stop != end) Fail(text, "integer value");
    return value;
}

bool ParseTruth(std::string_view text) {
    if (IsDecimalInteger(text)) return text.find_first_not_of("-0") != std::string_view::npos;
    if (EqualIgnoringCase(text, "true")) return true;
    if (EqualIgnoringCase(text, "false")) return false;
    Fail(text, "truth value");
}

double ParseFloat(std::string_view text, char decimalSeparator) {
    for (const char separator : {decimalSeparator, '.', ','}) {
        if (const std::optional<double> value = TryParseWithSeparator(text, separator)) return *value;
    }
    Fail(text, "floating point value");
}

std::string FormatInteger(int value) { return std::to_string(value); }

std::string FormatFloat(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // Round to 15 significant digits first: the rounding may carry into the exponent.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, result.ptr - buffer);  // "-d.ddddddddddddddde+XX"
    const std::size_t e = scientific.find('e');
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    digits.erase(digits.find_last_not_of('0') + 1);  // at least the leading digit stays

    std::string text = negative ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            text += "0";
            text += decimalSeparator;
            text.append(std::size_t(-exponent - 1), '0').append(digits);
        } else {
            const std::size_t integerDigits = std::size_t(exponent) + 1;
            if (digits.size() <= integerDigits) {
                text.append(digits).append(integerDigits - digits.size(), '0');
            } else {
                text.append(digits, 0, integerDigits).append(1, decimalSeparator);
                text.append(digits, integerDigits);
            }
        }
    } else {
        text += digits[0];
        if (digits.size() > 1) text.append(1, decimalSeparator).append(digits, 1);
        text += 'E';
        text += std::to_string(exponent);
    }
    return text;
}

}  // namespace settings
