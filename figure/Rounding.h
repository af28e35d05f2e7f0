#pragma once
#include <cmath>

namespace figure {

// Nearest integer with ties to even (39.5 -> 40, 52.5 -> 52): the one rounding rule
// used for every fractional size or position in the program.
inline int RoundToEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) result = floor + 1.0;
    return static_cast<int>(result);
}

}  // namespace figure
