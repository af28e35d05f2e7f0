#pragma once
// The text forms of the stored values. Parsing is strict: the reader already strips
// the blanks around a value, so anything else around a number is a fault in the file.
#include <string>
#include <string_view>

#include "settings/SettingsError.h"

namespace settings {

// Decimal integer, optional leading "-", digits only; throws ParseError on anything
// else ("", "+1", " 1", "1.0", "0x10", "12abc") and on values outside int.
int ParseInteger(std::string_view text);

// A decimal integer (false when it is zero, true otherwise, of any length) or the
// words "True"/"False" in any letter case; throws ParseError on anything else.
bool ParseTruth(std::string_view text);

// A finite decimal number ("2", "-1.5", ".5", "1E20") whose decimal point is
// `decimalSeparator`; when that fails, the other of "." and "," is accepted, so a file
// written under another locale still reads. Throws ParseError on "", blanks, a
// grouping separator, "inf"/"nan", hex and out-of-range values.
double ParseFloat(std::string_view text, char decimalSeparator);

std::string FormatInteger(int value);

// General form: 15 significant digits, trailing zeros dropped; fixed notation while
// the value has at most 15 integer digits and is at least 1E-5 in size, otherwise
// scientific as "1.5E20" / "1E-7". Zero is "0"; non-finite values are "NAN", "INF", "-INF".
std::string FormatFloat(double value, char decimalSeparator);

}  // namespace settings
