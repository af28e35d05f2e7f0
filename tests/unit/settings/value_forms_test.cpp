#include "settings/ValueForms.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace settings;

TEST(ParseInteger, AcceptsPlainDecimalWithAnOptionalMinus) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0},           {"255", 255},          {"-5000", -5000}, {"007", 7},
        {"-0", 0},          {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseInteger(text), value) << text;
}

TEST(ParseInteger, RejectsEverythingElse) {
    for (const char* text : {"", " ", " 1", "1 ", "+1", "-", "--1", "1.0", "1,0", "1e3", "0x10", "$10", "12abc",
                             "2147483648", "-2147483649", "99999999999999999999", "１"})
        EXPECT_THROW(ParseInteger(text), ParseError) << '"' << text << '"';
}

TEST(ParseTruth, ReadsNumbersAndWords) {
    const std::pair<const char*, bool> cases[] = {
        {"-1", true},   {"1", true},     {"2", true},     {"99999999999999999999", true},
        {"0", false},   {"-0", false},   {"000", false},  {"True", true},
        {"TRUE", true}, {"tRuE", true},  {"False", false}, {"false", false},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseTruth(text), value) << text;
    for (const char* text : {"", " 1", "1 ", "yes", "t", "truex", "1.0", "-"})
        EXPECT_THROW(ParseTruth(text), ParseError) << '"' << text << '"';
}

TEST(ParseFloat, ReadsTheLocaleSeparatorAndFallsBackToTheOther) {
    const struct {
        const char* text;
        char separator;
        double value;
    } cases[] = {
        {"2", '.', 2},          {"1.5", '.', 1.5},     {"1,5", ',', 1.5},
        {"1,5", '.', 1.5},      {"1.5", ',', 1.5},     {"0.253164556962025", '.', 0.253164556962025},
        {"0,253164556962025", '.', 0.253164556962025}, {"-0.5", '.', -0.5},
        {".5", '.', 0.5},       {"1E20", '.', 1e20},   {"1,25E-7", ',', 1.25e-7},
        {"1e-7", ',', 1e-7},    {"-0", '.', 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseFloat(c.text, c.separator), c.value) << c.text;
}

TEST(ParseFloat, RejectsBlanksGarbageAndNonFiniteValues) {
    for (const char* text : {"", " ", " 1.5", "1.5 ", "abc", "1.5.5", "1,5.5", "1.000,5", "1,000.5", "+1",
                             "--1", "inf", "nan", "INF", "0x1p3", "1e400", "1e", "."})
        for (const char separator : {'.', ','})
            EXPECT_THROW(ParseFloat(text, separator), ParseError) << '"' << text << "\" with " << separator;
}

TEST(FormatFloat, WritesTheGeneralFormWith15SignificantDigits) {
    const struct {
        double value;
        char separator;
        const char* text;
    } cases[] = {
        {2, '.', "2"},
        {1.5, '.', "1.5"},
        {1.5, ',', "1,5"},
        {0.5, '.', "0.5"},
        {1, '.', "1"},
        {40.0 / 158, '.', "0.253164556962025"},
        {40.0 / 158, ',', "0,253164556962025"},
        {237.0 / 158, '.', "1.5"},
        {0.1 + 0.2, '.', "0.3"},
        {-1.5, '.', "-1.5"},
        {100, '.', "100"},
        {0, '.', "0"},
        {-0.0, '.', "0"},
        {0.00001, '.', "0.00001"},
        {123456789012345, '.', "123456789012345"},
        {1e15, '.', "1E15"},
        {999999999999999.9, '.', "1E15"},  // rounding to 15 digits carries into the exponent
        {1e20, '.', "1E20"},
        {1.5e20, ',', "1,5E20"},
        {1e-7, '.', "1E-7"},
        {-1.25e-7, '.', "-1.25E-7"},
        {NAN, '.', "NAN"},
        {-INFINITY, '.', "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value, c.separator), c.text) << c.text;
}

// What one locale writes, another reads back: the menu's scales survive a change of locale.
TEST(FloatForms, RoundTripAcrossSeparators) {
    for (const double scale : {2.0, 1.5, 1.0, 0.5, 0.25, 40.0 / 158, 1e20, -1.25e-7})
        for (const char writer : {'.', ','})
            for (const char reader : {'.', ','})
                EXPECT_NEAR(ParseFloat(FormatFloat(scale, writer), reader), scale, std::abs(scale) * 1e-14)
                    << scale << " written with " << writer << " read with " << reader;
}

TEST(FormatInteger, WritesPlainDecimal) {
    EXPECT_EQ(FormatInteger(-5000), "-5000");
    EXPECT_EQ(FormatInteger(255), "255");
    EXPECT_EQ(ParseInteger(FormatInteger(INT_MIN)), INT_MIN);
}

}  // namespace
