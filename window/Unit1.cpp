#include "window/Unit1.h"

#include <algorithm>

#include "figure/Rounding.h"
#include "window/KeepOnScreen.h"

TFrm1::TFrm1(Platform& platform, figure::Sheet sheet) : platform_(platform), animation_(std::move(sheet)) {
    platform_.SetBounds(left_, top_, width_, height_);
    platform_.SetStayOnTop(formStyle_ == TFormStyle::fsStayOnTop);
    platform_.SetOpacity(alphaBlendValue_);
    FormCreate();
    platform_.StartTimer(kTmr1Interval);
}

void TFrm1::FormActivate() {
    shown_ = true;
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

void TFrm1::MonitorsChanged() {
    monitors_ = platform_.Monitors();
    if (FollowPixelRatio(shown_)) animation_.BuildMask(pixelRatio_);
    KeepOnScreen();
}

// The figure keeps its size in its own pixels on the monitor it is on: at another pixel
// ratio the window is sized anew, around its centre, or from its corner while nothing is
// shown yet (the first-run or saved position stays, however often the ratio is corrected
// before the window is first shown). True when the ratio changed.
bool TFrm1::FollowPixelRatio(bool keepCentre) {
    const double ratio = MonitorOf(monitors_, {left_, top_, width_, height_}).pixelRatio;
    if (ratio == pixelRatio_) return false;
    const int figureW = FigurePixels(width_), figureH = FigurePixels(height_);
    pixelRatio_ = ratio;
    const int w = ScreenPixels(figureW), h = ScreenPixels(figureH);
    if (keepCentre) {
        HideScr1();  // until the next tick has drawn the frame at the new size
        SetBounds(left_ + (width_ - w) / 2, top_ + (height_ - h) / 2, w, h);
    } else {
        SetBounds(left_, top_, w, h);
    }
    return true;
}

// Pulls the window back flush against an edge of its monitor once its centre has reached or
// left it: the monitor holding the centre, else the nearest one.
void TFrm1::KeepOnScreen() {
    const WindowBounds now{left_, top_, width_, height_};
    const WindowBounds kept = KeptOn(MonitorOf(monitors_, now), now);
    if (kept.left != left_ || kept.top != top_) SetBounds(kept.left, kept.top, width_, height_);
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
int TFrm1::ScreenPixels(int figurePixels) const { return figure::RoundToEven(figurePixels * pixelRatio_); }
int TFrm1::FigurePixels(int screenPixels) const { return figure::RoundToEven(screenPixels / pixelRatio_); }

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
