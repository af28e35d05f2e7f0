#include "window/Unit1.h"

#include <algorithm>

#include "figure/Rounding.h"

TFrm1::TFrm1(Platform& platform, figure::Sheet sheet) : platform_(platform), animation_(std::move(sheet)) {
    platform_.SetBounds(left_, top_, width_, height_);
    platform_.SetStayOnTop(formStyle_ == TFormStyle::fsStayOnTop);
    platform_.SetOpacity(alphaBlendValue_);
    FormCreate();
    platform_.StartTimer(kTmr1Interval);
}

void TFrm1::FormActivate() {
    platform_.SetToolWindow();
    platform_.HideApplicationWindow();
    KeepOnScreen();
    TrimWorkingSet();
}

void TFrm1::Tmr1Timer() {
    DrawNextFrame();
    if (!scr1Visible_) {
        scr1Visible_ = true;
        platform_.SetImageVisible(true);
    }
}

void TFrm1::DrawNextFrame() {
    const figure::ComposedFrame& frame = animation_.DrawNextFrame(marks_.Checked(MenuItemId::N6), width_, height_);
    platform_.Present(frame.picture, frame.picture.width, frame.picture.height, frame.opaque, animation_.DrawnKey());
    if (!frame.picture.pixels.empty() && platform_.KeepsFrame(animation_.DrawnKey())) animation_.ReleaseDrawnFrame();
}

// Any button: the window follows the pointer while the button is held.
void TFrm1::Scr1MouseDown() { platform_.StartSystemMove(); }

void TFrm1::FormMoved(int left, int top) {
    left_ = left;
    top_ = top;
}

void TFrm1::FormDragged(int left, int top) { SetBounds(left, top, width_, height_); }

void TFrm1::PrimaryScreenChanged() {
    const double ratio = screen_.pixelRatio;
    screen_ = platform_.PrimaryScreen();
    screen_.pixelRatio = ratio;  // the window and its frames keep their size
    KeepOnScreen();
}

// Pulls the window back flush against an edge once its centre has reached or left the
// primary screen. Half sizes are exact fractions.
void TFrm1::KeepOnScreen() {
    const auto& screen = screen_;
    const double halfW = width_ / 2.0, halfH = height_ / 2.0;
    int top = top_, left = left_;
    if (top + halfH <= 0) top = 0;
    if (top >= screen.height - halfH) top = screen.height - height_;
    if (left + halfW <= 0) left = 0;
    if (left >= screen.width - halfW) left = screen.width - width_;
    if (left != left_ || top != top_) SetBounds(left, top, width_, height_);
}

void TFrm1::FormUnseen(UnseenReason reason, bool unseen) {
    if (!unseen_.Set(reason, unseen)) return;
    if (unseen_.Any()) {
        platform_.StopTimer();
    } else {
        platform_.StartTimer(kTmr1Interval);
    }
}

void TFrm1::TrimWorkingSet() { platform_.TrimWorkingSet(); }

// On a HiDPI screen each pixel of the figure covers pixelRatio screen pixels in each
// direction; fractional ratios round like every other size.
int TFrm1::ScreenPixels(int figurePixels) const { return figure::RoundToEven(figurePixels * screen_.pixelRatio); }
int TFrm1::FigurePixels(int screenPixels) const { return figure::RoundToEven(screenPixels / screen_.pixelRatio); }

void TFrm1::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    platform_.SetBounds(left, top, width, height);
}

void TFrm1::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    platform_.SetStayOnTop(style == TFormStyle::fsStayOnTop);
}

void TFrm1::SetAlphaBlendValue(std::uint8_t value) {
    alphaBlendValue_ = value;
    platform_.SetOpacity(value);
}

void TFrm1::HideScr1() {
    scr1Visible_ = false;
    platform_.SetImageVisible(false);
}
