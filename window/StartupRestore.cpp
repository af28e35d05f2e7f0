#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "figure/Rounding.h"
#include "settings/AtomicFile.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsPath.h"
#include "settings/ValueForms.h"
#include "window/Unit1.h"

using enum MenuItemId;
using settings::FormatInteger;
using settings::ParseInteger;

namespace {

// A restored size in whole pixels; a value too large for a window ends the restore
// like any other unusable value.
int RoundedSize(double value) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<int>::max() / 2)
        throw settings::ParseError("size out of range");
    return figure::RoundToEven(value);
}

// Window systems place windows at 16-bit coordinates (X11 carries them so), far beyond any
// screen. A stored position outside that range is brought to its edge before anything adds
// a size to it, so no sum can overflow; KeepOnScreen then pulls the window back as usual.
int ReachablePosition(int value) {
    constexpr int kFarthest = 32767;
    return std::clamp(value, -kFarthest, kFarthest);
}

}  // namespace

// The cell size, the mask and the buffers do not depend on the settings file, so they are
// made whatever the file holds: a bad value never leaves the figure uncut or undrawn.
void TFrm1::FormCreate() {
    animation_.DeriveFrameSize();
    monitors_ = platform_.Monitors();
    pixelRatio_ = Primary().pixelRatio;
    // What a save killed at the wrong moment left beside the file goes before anything reads it.
    if (const auto path = settings::SettingsPath(platform_.ExecutablePath())) settings::RemoveStaleTemporaryFiles(*path);
    try {
        RestoreSettings();
    } catch (...) {
        // The first unusable value ends the restore: what was set so far stays.
    }
    FollowPixelRatio(false);  // restored onto a monitor of another ratio
    animation_.BuildMask(pixelRatio_);
}

// Positions are screen pixels, in the file as in the form, whatever the screen's pixel
// ratio: a file restores to the same place on the same screen. The scale is the figure's.
void TFrm1::RestoreSettings() {
    const Platform::Monitor& screen = Primary();
    const settings::ProfileFile ini(settings::SettingsPath(platform_.ExecutablePath()));

    const int defaultLeft = figure::RoundToEven(screen.width / 2.0) - figure::RoundToEven(width_ / 2.0);
    SetBounds(ReachablePosition(ParseInteger(ini.Read("Position", "Left", FormatInteger(defaultLeft)))), top_, width_,
              height_);
    const int defaultTop = figure::RoundToEven(screen.height / 2.0) - figure::RoundToEven(height_ / 2.0);
    SetBounds(left_, ReachablePosition(ParseInteger(ini.Read("Position", "Top", FormatInteger(defaultTop)))), width_,
              height_);

    if (ParseInteger(ini.Read("WindStyle", "OnTop", "1")) == 0) {
        SetFormStyle(TFormStyle::fsNormal);
        marks_.SetChecked(N4, false);
    }
    if (ParseInteger(ini.Read("AutoRun", "Value", "1")) == 0) marks_.SetChecked(N8, false);
    marks_.SetChecked(N6, settings::ParseTruth(ini.Read("Reflect", "Value", "0")));

    const double scale = settings::ParseFloat(ini.Read("Scale", "Value", "1"), platform_.DecimalSeparator());
    int w = RoundedSize(FrameWidth() * scale);
    int h = RoundedSize(FrameHeight() * scale);
    int alpha = ParseInteger(ini.Read("Transparent", "Value", "255"));

    // Too small is judged on the figure's own pixels, too large on the screen's.
    if (w < 16 || ScreenPixels(w) > screen.width) w = FrameWidth(), h = FrameHeight();
    if (h < 16 || ScreenPixels(h) > screen.height) w = FrameWidth(), h = FrameHeight();

    const double m = double(w) / FrameWidth();
    if (m <= 0.38)
        marks_.SetChecked(N75, true);
    else if (m <= 0.63)
        marks_.SetChecked(N74, true);
    else if (m >= 1.88)
        marks_.SetChecked(N71, true);
    else if (m >= 1.38)
        marks_.SetChecked(N72, true);

    SetBounds(left_, top_, ScreenPixels(w), height_);
    SetBounds(left_, top_, ScreenPixels(w), ScreenPixels(h));

    if (alpha < 5 || alpha > 255) alpha = 255;
    SetAlphaBlendValue(std::uint8_t(alpha));
    if (alpha <= 55)
        marks_.SetChecked(N55, true);
    else if (alpha <= 105)
        marks_.SetChecked(N54, true);
    else if (alpha <= 155)
        marks_.SetChecked(N53, true);
    else if (alpha <= 205)
        marks_.SetChecked(N52, true);
}
