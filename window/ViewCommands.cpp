#include <algorithm>
#include <filesystem>

#include "figure/Rounding.h"
#include "window/Unit1.h"
#include "window/UserGuide.h"
#include "window/ViewSteps.h"

#ifndef FIGURINE_ABOUT_URL
#define FIGURINE_ABOUT_URL ""
#endif

using enum MenuItemId;

void TFrm1::MenuClick(MenuItemId id) {
    marks_.AutoCheck(id);
    RunCommand(id);
    // A new size or a mirror image shows with the next tick; while the animation is paused
    // none comes, so one frame is drawn now (the user may see the figure before the desktop
    // says it is visible again).
    const bool changesPicture = id == N6 || Item(id).group == RadioGroup::Scale;
    if (changesPicture && Paused()) Tmr1Timer();
}

void TFrm1::RunCommand(MenuItemId id) {
    switch (id) {
        case N4: return N4Click();
        case N51: return N51Click();
        case N52: return N52Click();
        case N53: return N53Click();
        case N54: return N54Click();
        case N55: return N55Click();
        case N71: return N71Click();
        case N72: return N72Click();
        case N73: return N73Click();
        case N74: return N74Click();
        case N75: return N75Click();
        case N1: return N1Click();
        case N2: return N2Click();
        case N9: return N9Click();
        case N11: return N11Click();
        default: return;  // Mirror and Autostart: the mark alone is the state
    }
}

void TFrm1::N4Click() { SetFormStyle(marks_.Checked(N4) ? TFormStyle::fsStayOnTop : TFormStyle::fsNormal); }

void TFrm1::N51Click() { SetOpacity(N51); }
void TFrm1::N52Click() { SetOpacity(N52); }
void TFrm1::N53Click() { SetOpacity(N53); }
void TFrm1::N54Click() { SetOpacity(N54); }
void TFrm1::N55Click() { SetOpacity(N55); }

void TFrm1::N71Click() { SetScale(N71); }
void TFrm1::N72Click() { SetScale(N72); }
void TFrm1::N73Click() { SetScale(N73); }
void TFrm1::N74Click() { SetScale(N74); }
void TFrm1::N75Click() { SetScale(N75); }

// Checking the item last puts the mark back when the user chose the value already set.
void TFrm1::SetOpacity(MenuItemId item) {
    const auto step = std::ranges::find(kOpacitySteps, item, &OpacityStep::item);
    SetAlphaBlendValue(step->value);
    marks_.SetChecked(item, true);
}

// Sizes the window from the cell size and the factor, keeping its centre. The image is
// hidden until the next tick has drawn the frame at the new size.
void TFrm1::SetScale(MenuItemId item) {
    const auto step = std::ranges::find(kScaleSteps, item, &ScaleStep::item);
    HideScr1();
    const int newW = ScreenPixels(figure::RoundToEven(FrameWidth() * step->factor));
    const int newH = ScreenPixels(figure::RoundToEven(FrameHeight() * step->factor));
    SetBounds(left_ + (width_ - newW) / 2, top_ + (height_ - newH) / 2, newW, newH);
    marks_.SetChecked(item, true);
    KeepOnScreen();
}

// The web page set at build time, else the user guide installed with the program.
std::string TFrm1::AboutAddress() const {
    if (const std::string_view configured = FIGURINE_ABOUT_URL; !configured.empty()) return std::string(configured);
    const auto isAFile = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::is_regular_file(std::u8string(path.begin(), path.end()), error);
    };
    return about::FileUrl(about::UserGuidePath(platform_.ExecutablePath(), cli::kThisHost, isAFile), cli::kThisHost);
}

void TFrm1::N9Click() {
    try {
        platform_.OpenUrl(AboutAddress());
        TrimWorkingSet();
    } catch (...) {
    }
}

void TFrm1::N11Click() { platform_.Close(); }
