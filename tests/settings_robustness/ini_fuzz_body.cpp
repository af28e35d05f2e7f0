#include "ini_fuzz_body.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/IniText.h"
#include "settings/ValueForms.h"

namespace settings_fuzz {
namespace {

constexpr std::string_view kRepeatMark = "\xFA\xCE";

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// An input that starts with the repeat mark and a 16-bit count stands for a head and a
// unit (split at the first NUL) repeated up to 65536 times, so short inputs reach values of
// megabytes and thousands of sections.
// SETTINGS_FUZZ_MAX_TEXT (bytes, default 4 MiB) caps that, so a time-bound fuzzing run
// spends its time on many inputs rather than a few huge ones.
std::size_t MaxAmplifiedSize() {
    static const std::size_t size = [] {
        const char* text = std::getenv("SETTINGS_FUZZ_MAX_TEXT");
        return text != nullptr ? std::size_t(std::strtoull(text, nullptr, 10)) : std::size_t(4) << 20;
    }();
    return size;
}

std::string TextFrom(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size <= kRepeatMark.size() + 2 || !input.starts_with(kRepeatMark))
        return std::string(input);
    std::string_view unit = input.substr(kRepeatMark.size() + 2), head;
    if (const std::size_t nul = unit.find('\0'); nul != std::string_view::npos) {
        head = unit.substr(0, nul);
        unit.remove_prefix(nul + 1);
    }
    const std::size_t count = std::size_t(data[2]) << 8 | data[3];
    const std::size_t repeats =
        unit.empty() ? 0 : std::min<std::size_t>(1 + count, MaxAmplifiedSize() / unit.size());
    std::string text(head);
    text.reserve(head.size() + unit.size() * repeats);
    for (std::size_t i = 0; i < repeats; ++i) text.append(unit);
    return text;
}

void ParseAllForms(std::string_view value) {
    try { settings::ParseInteger(value); } catch (const settings::ParseError&) {}
    try { settings::ParseTruth(value); } catch (const settings::ParseError&) {}
    try { settings::ParseFloat(value, ','); } catch (const settings::ParseError&) {}
}

}  // namespace

void ExerciseIniText(const std::uint8_t* data, std::size_t size) {
    const std::string text = TextFrom(data, size);
    const auto scale = settings::FindValue(text, "Scale", "Value");
    const auto left = settings::FindValue(text, "Position", "Left");
    if (scale) {
        ParseAllForms(*scale);
        Require(settings::FirstCharacters(*scale, 2047).size() <= scale->size(), "cut grows the value");
    }

    const std::string edited = settings::WithValue(text, "Scale", "Value", "0.5");
    Require(edited.size() <= text.size() + sizeof "\n[Scale]\nValue=0.5\n", "edit grows the text too much");
    Require(settings::FindValue(edited, "Scale", "Value") == std::string_view("0.5"), "write does not read back");
    Require(settings::FindValue(edited, "Position", "Left") == left, "write changes another key");

    // Any value without line breaks reads back exactly, blanks and quotes at its ends included.
    std::string value = text.substr(0, 64);
    std::erase_if(value, [](char c) { return c == '\n' || c == '\r'; });
    const std::string stored = settings::WithValue(edited, "Execute", "Value", value);
    Require(settings::FindValue(stored, "Execute", "Value") == std::string_view(value), "value does not round-trip");
    Require(settings::FindValue(stored, "Scale", "Value") == std::string_view("0.5"), "write changes another key");
}

}  // namespace settings_fuzz
