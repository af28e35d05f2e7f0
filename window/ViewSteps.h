#pragma once
#include <array>
#include <cstdint>

#include "window/Menu.h"

// The values behind the Opacity and Scale items, in one place. Opacity goes down in
// steps of 50 from 255 (not 80 % of 255).
struct OpacityStep {
    MenuItemId item;
    std::uint8_t value;
};
inline constexpr std::array<OpacityStep, 5> kOpacitySteps{{
    {MenuItemId::N51, 255}, {MenuItemId::N52, 205}, {MenuItemId::N53, 155}, {MenuItemId::N54, 105}, {MenuItemId::N55, 55},
}};

struct ScaleStep {
    MenuItemId item;
    double factor;
};
inline constexpr std::array<ScaleStep, 5> kScaleSteps{{
    {MenuItemId::N71, 2.0}, {MenuItemId::N72, 1.5}, {MenuItemId::N73, 1.0}, {MenuItemId::N74, 0.5}, {MenuItemId::N75, 0.25},
}};
