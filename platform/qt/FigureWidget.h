#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"
#include "platform/qt/X11FramePresenter.h"
#include "window/DragGesture.h"

class TFrm1;
class WindowPlacement;

// The figure's window: borderless, kept above other windows, see-through and
// click-through wherever the frame is white (on X11 the presenter's shapes see to that).
// Mouse and window events go to the form.
class FigureWidget : public QWidget {
public:
    FigureWidget();

    void SetForm(TFrm1* form) { form_ = form; }
    void SetPlacement(const WindowPlacement* placement) { placement_ = placement; }
    void ShowFrame(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                   figure::FrameKey key);
    bool KeepsFrame(figure::FrameKey key) const { return presenter_.Keeps(key); }
    void SetImageVisible(bool visible);
    void SetStayOnTop(bool stayOnTop);
    void StartMove() { drag_.Arm(); }
    // On each animation tick: asks again for the window to be mapped when a check is due.
    void CheckMappedWhenDue();

protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void closeEvent(QCloseEvent*) override;

private:
    void ApplyMask();
    void FollowPointer(DragGesture::Point pointer);
    void OpenContextMenu(QPoint globalPos);

    TFrm1* form_ = nullptr;
    const WindowPlacement* placement_ = nullptr;
    const bool onX11_;                      // frames go straight to the X window, not through Qt's painting
    X11FramePresenter presenter_;
    QImage frame_;                          // off X11: the visible frame, white made transparent
    std::vector<figure::Span> opaque_;      // off X11: where the frame is not white
    bool imageVisible_ = true;
    std::optional<std::chrono::steady_clock::time_point> shownAt_;  // the first show
    std::size_t mapChecksDone_ = 0;
    bool closing_ = false;
    bool focusBackAfterGrab_ = false;  // the coming activation is no new visit of the user's

    // The left button hands a drag to the window manager's move loop; the others (and the
    // left one with no window manager) are followed here, with the pointer grabbed until the
    // release.
    DragGesture drag_;
};
