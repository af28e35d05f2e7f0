#include "platform/qt/FigureWidget.h"

#include <array>
#include <cstring>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWindow>

#include "platform/qt/ContextMenu.h"
#include "platform/qt/WindowPlacement.h"
#include "platform/qt/X11Window.h"
#include "window/Unit1.h"

FigureWidget::FigureWidget() : onX11_(x11::Available()) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);  // an ARGB window, so a compositor can show white as see-through
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);  // asks for no focus when it appears (_NET_WM_USER_TIME 0)
    if (onX11_) setAttribute(Qt::WA_PaintOnScreen);  // drawn by the presenter, never by Qt's backing store
    setWindowTitle(QStringLiteral("Figurine"));
}

void FigureWidget::ShowFrame(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                             figure::FrameKey key) {
    if (onX11_) {
        if (!presenter_.Attached() && windowHandle()) presenter_.Attach(windowHandle());
        presenter_.Show(key, pixels, width, height, opaque);
        return;
    }
    // Elsewhere through Qt's painting, with white made transparent: copy the opaque runs only.
    opaque_.assign(opaque.begin(), opaque.end());
    ApplyMask();
    if (frame_.width() != width || frame_.height() != height) frame_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(devicePixelRatioF());  // composed in the screen's pixels
    frame_.fill(Qt::transparent);
    uchar* bits = frame_.bits();
    const qsizetype stride = frame_.bytesPerLine();
    for (const figure::Span& s : opaque_)
        std::memcpy(bits + s.y * stride + s.x0 * 4, pixels.Row(s.y) + s.x0, std::size_t(s.x1 - s.x0) * 4);
    update();
}

void FigureWidget::SetImageVisible(bool visible) {
    imageVisible_ = visible;
    if (onX11_) {
        presenter_.SetVisible(visible);
        return;
    }
    ApplyMask();
    update();
}

void FigureWidget::SetStayOnTop(bool stayOnTop) {
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    if (!windowHandle()) {
        setWindowFlags(flags);
        return;
    }
    // Changing the flags of an existing window re-creates it; telling the platform window
    // only toggles the window manager's "above" state: no move, no activation.
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
}

// Off X11: Qt's own mask, which cannot be empty, so it keeps at least one pixel.
void FigureWidget::ApplyMask() {
    QRegion region;
    if (imageVisible_)
        for (const figure::Span& s : opaque_) region += QRect(s.x0, s.y, s.x1 - s.x0, 1);
    const qreal ratio = devicePixelRatioF();  // the runs are in the screen's pixels, the mask in Qt's
    if (ratio != 1) region = QTransform::fromScale(1 / ratio, 1 / ratio).map(region);
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

QPaintEngine* FigureWidget::paintEngine() const { return onX11_ ? nullptr : QWidget::paintEngine(); }

void FigureWidget::paintEvent(QPaintEvent*) {
    if (onX11_) {
        presenter_.Redraw();
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (imageVisible_ && !frame_.isNull()) painter.drawImage(0, 0, frame_);
}

namespace {

DragGesture::Button GestureButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return DragGesture::Button::Left;
        case Qt::MiddleButton: return DragGesture::Button::Middle;
        case Qt::RightButton: return DragGesture::Button::Right;
        default: return DragGesture::Button::None;
    }
}

DragGesture::Point GesturePoint(QPoint point) { return {point.x(), point.y()}; }

}  // namespace

void FigureWidget::mousePressEvent(QMouseEvent* event) {
    if (placement_ && form_) drag_.Press(GestureButton(event->button()), GesturePoint(placement_->Pointer()), {form_->Left(), form_->Top()});
    if (form_) form_->Scr1MouseDown();
}

void FigureWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton || !placement_) return;
    const DragGesture::Point pointer = GesturePoint(placement_->Pointer());
    const bool wasByHand = drag_.ByHand();
    switch (drag_.Move(pointer)) {
        case DragGesture::Step::None: return;
        case DragGesture::Step::SystemMove: {
            // From the press on: the window manager's loop catches up with the travel so far.
            const DragGesture::Point pressed = drag_.PressedAt();
            if (x11::StartWindowManagerMove(windowHandle(), QPoint(pressed.x, pressed.y))) return;
            drag_.FollowByHand();  // no window manager to take it
            break;
        }
        case DragGesture::Step::FollowByHand: break;
    }
    if (!wasByHand) grabMouse();
    FollowPointer(pointer);
}

void FigureWidget::FollowPointer(DragGesture::Point pointer) {
    const DragGesture::Point window = drag_.WindowAt(pointer);
    if (form_) form_->FormDragged(window.x, window.y);
}

void FigureWidget::mouseReleaseEvent(QMouseEvent* event) {
    const DragGesture::Button button = GestureButton(event->button());
    if (button != drag_.Pressed()) return;
    if (drag_.ByHand()) {
        FollowPointer(GesturePoint(placement_->Pointer()));
        releaseMouse();
    }
    if (drag_.Release(button)) OpenContextMenu(event->globalPosition().toPoint());
}

void FigureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);  // the second press of a double-click is a press as well
    if (event->button() == Qt::LeftButton && form_) form_->Scr1DblClick();
}

void FigureWidget::OpenContextMenu(QPoint globalPos) {
    if (!form_) return;
    if (const auto chosen = ExecContextMenu(form_->Marks(), globalPos, this)) form_->MenuClick(*chosen);
}

void FigureWidget::showEvent(QShowEvent*) {
    if (shownAt_) return;
    shownAt_ = std::chrono::steady_clock::now();
    if (onX11_ && presenter_.Attach(windowHandle())) presenter_.SetVisible(imageVisible_);  // nothing shows before the first frame
    if (!onX11_) ApplyMask();
    if (form_) form_->FormActivate();  // also when the window manager gives no focus on map
}

// A window manager that is itself still starting (as at log-on) can lose the request to map
// the window, which then never appears: it is asked again 2, 5 and 10 s after the show. The
// checks ride on the animation's ticks, so a paused figure is not woken for them; those that
// fell due during a pause make one check at the first tick after it.
void FigureWidget::CheckMappedWhenDue() {
    using namespace std::chrono_literals;
    static constexpr std::array kMapChecks{2s, 5s, 10s};
    if (!shownAt_ || mapChecksDone_ == kMapChecks.size()) return;
    const auto shownFor = std::chrono::steady_clock::now() - *shownAt_;
    if (shownFor < kMapChecks[mapChecksDone_]) return;
    while (mapChecksDone_ < kMapChecks.size() && shownFor >= kMapChecks[mapChecksDone_]) ++mapChecksDone_;
    // Only a window the server has unmapped lost its request: asking again for one whose frame
    // is not shown yet (or hidden by the window manager) would have the window manager frame it anew.
    if (isVisible() && x11::Unmapped(windowHandle())) x11::MapAgain(windowHandle());
}

// The focus that comes back when the window manager's move loop (or a menu) lets go of the
// keyboard is no activation: the user has not been elsewhere.
void FigureWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && form_ && !focusBackAfterGrab_) form_->FormActivate();
    QWidget::changeEvent(event);
}

bool FigureWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr*) {
    if (const auto afterGrab = x11::FocusBackAfterGrab(eventType, message)) focusBackAfterGrab_ = *afterGrab;
    if (x11::WindowStateChangedEvent(eventType, message)) x11::DropAttentionState(windowHandle());
    return false;
}

void FigureWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closing_) return;
    closing_ = true;
    if (form_) form_->FormCloseQuery();  // always lets the close go ahead
    QApplication::quit();
}
