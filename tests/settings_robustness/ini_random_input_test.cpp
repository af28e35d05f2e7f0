// Stands in for the fuzzers where no clang is found: bounded runs of random inputs built from
// INI fragments and raw bytes, and of random operation sequences on the file layer.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_fuzz_body.h"
#include "ini_fuzz_body.h"

namespace {

TEST(IniRandomInput, AnyBytesKeepTheReaderAndEditorSound) {
    using namespace std::string_literals;
    const std::string fragments[] = {"["s, "]"s, "="s, "\n"s, "\r"s, "\r\n"s, " "s, "\t"s, ";"s, "#"s, "Scale"s,
                                     "Value"s, "Position"s, "Left"s, "sCaLe"s, "\xEF\xBB\xBF"s, "\0"s, "\xFF"s};
    std::mt19937 random(20240601);
    for (int run = 0; run < 20000; ++run) {
        std::vector<std::uint8_t> input;
        const int pieces = int(random() % 64);
        for (int piece = 0; piece < pieces; ++piece) {
            if (random() % 4 == 0) {
                input.push_back(std::uint8_t(random()));
            } else {
                const std::string& fragment = fragments[random() % std::size(fragments)];
                input.insert(input.end(), fragment.begin(), fragment.end());
            }
        }
        if (run % 500 == 0) input.insert(input.begin(), {0xFA, 0xCE, 0xFF, 0xFF});  // now and then a huge input
        settings_fuzz::ExerciseIniText(input.data(), input.size());
    }
}

}  // namespace

namespace {

TEST(FileLayerRandomInput, AnySequenceKeepsTheFileLayerSound) {
    std::mt19937 random(20240602);
    for (int run = 0; run < 2000; ++run) {
        std::vector<std::uint8_t> input(random() % 512);
        for (std::uint8_t& byte : input) byte = std::uint8_t(random() % 4 ? random() % 12 : random());
        settings_fuzz::ExerciseFileLayer(input.data(), input.size());
    }
}

}  // namespace
