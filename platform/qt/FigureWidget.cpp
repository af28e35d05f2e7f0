#include "platform/qt/FigureWidget.h"

#include <cstring>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include "platform/qt/ContextMenu.h"
#include "platform/qt/X11Window.h"
#include "window/Unit1.h"

FigureWidget::FigureWidget() : onX11_(x11::Available()) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);  // an ARGB window, so a compositor can show white as see-through
    setAttribute(Qt::WA_NoSystemBackground);
    if (onX11_) setAttribute(Qt::WA_PaintOnScreen);  // drawn by the presenter, never by Qt's backing store
    setWindowTitle(QStringLiteral("Figurine"));
}

void FigureWidget::ShowFrame(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                             figure::FrameKey key) {
    opaque_.assign(opaque.begin(), opaque.end());
    ApplyShape();
    // The window manager settles the window within moments of mapping it: check then.
    if (ticksToVerifyPosition_ > 0 && isVisible()) {
        --ticksToVerifyPosition_;
        SyncPosition();
    }
    if (onX11_) {
        if (!presenter_.Attached() && windowHandle()) presenter_.Attach(windowHandle());
        presenter_.Show(key, pixels, width, height);
        return;
    }
    // Elsewhere through Qt's painting, with white made transparent: copy the opaque runs only.
    if (frame_.width() != width || frame_.height() != height) frame_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    frame_.fill(Qt::transparent);
    uchar* bits = frame_.bits();
    const qsizetype stride = frame_.bytesPerLine();
    for (const figure::Span& s : opaque_)
        std::memcpy(bits + s.y * stride + s.x0 * 4, pixels.Row(s.y) + s.x0, std::size_t(s.x1 - s.x0) * 4);
    update();
}

void FigureWidget::SetImageVisible(bool visible) {
    imageVisible_ = visible;
    ApplyShape();
    if (onX11_)
        presenter_.SetVisible(visible);
    else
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

void FigureWidget::FollowCompositor() {
    const bool compositing = x11::CompositorRunning();
    if (compositing == compositing_ && shownOnce_) return;
    compositing_ = compositing;
    if (!windowHandle()) return;
    if (compositing_)
        x11::ResetShape(windowHandle(), x11::ShapeKind::Bounding);
    else
        x11::ResetShape(windowHandle(), x11::ShapeKind::Input);
    ApplyShape();
}

void FigureWidget::ApplyShape() {
    if (!windowHandle()) return;
    const std::span<const figure::Span> shape = imageVisible_ ? std::span<const figure::Span>(opaque_) : std::span<const figure::Span>();
    if (onX11_) {
        x11::SetShape(windowHandle(), compositing_ ? x11::ShapeKind::Input : x11::ShapeKind::Bounding, shape);
        return;
    }
    QRegion region;  // elsewhere Qt's own mask; it cannot be empty, so keep at least one pixel
    for (const figure::Span& s : shape) region += QRect(s.x0, s.y, s.x1 - s.x0, 1);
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

void FigureWidget::mousePressEvent(QMouseEvent* event) {
    pressGlobal_ = event->globalPosition().toPoint();
    pressWindowPos_ = pos();
    ticksToVerifyPosition_ = 0;  // from here on the position moves by the user's hand
    formFollowsMoves_ = true;
    moved_ = movingByHand_ = false;
    if (form_) form_->Scr1MouseDown();
}

void FigureWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!movePending_ || event->buttons() == Qt::NoButton) return;
    const QPoint travel = event->globalPosition().toPoint() - pressGlobal_;
    if (travel.isNull()) return;
    moved_ = true;
    if (movingByHand_) {
        move(pressWindowPos_ + travel);
        return;
    }
    // Catch up with the travel so far, then hand the rest to the window manager's move
    // loop, which follows the pointer from here until this button is released.
    move(pressWindowPos_ + travel);
    movePending_ = false;
    const int button = event->buttons() & Qt::LeftButton ? 1 : event->buttons() & Qt::MiddleButton ? 2 : 3;
    if (x11::StartWindowManagerMove(windowHandle(), event->globalPosition().toPoint(), button)) return;
    movePending_ = movingByHand_ = true;  // no window manager: follow the pointer here
}

void FigureWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (movingByHand_) move(pressWindowPos_ + (event->globalPosition().toPoint() - pressGlobal_));
    const bool click = !moved_;
    movePending_ = movingByHand_ = moved_ = false;
    if (click && event->button() == Qt::RightButton) OpenContextMenu(event->globalPosition().toPoint());
}

void FigureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);  // the second press of a double-click is a press as well
    if (event->button() == Qt::LeftButton && form_) form_->Scr1DblClick();
}

void FigureWidget::OpenContextMenu(QPoint globalPos) {
    if (!form_) return;
    if (const auto chosen = ExecContextMenu(form_->Marks(), globalPos, this)) form_->MenuClick(*chosen);
}

// Until the user first presses a button on it, the window is only where the form put it;
// what Qt reports while the window manager takes the window in is not trusted.
void FigureWidget::moveEvent(QMoveEvent*) {
    if (form_ && formFollowsMoves_) form_->FormMoved(x() - screenOrigin_.x(), y() - screenOrigin_.y());
}

// A window manager that reparents the window as it maps it can leave Qt believing it is
// at the corner of the new frame. Shortly after mapping, before the user moves it, the
// X server's answer is told to Qt (and so to the form). Never later: a move of our own
// may still be on its way through the window manager then.
void FigureWidget::SyncPosition() {
    const auto position = x11::RootPosition(windowHandle());
    if (position && *position != pos()) move(*position);
}

void FigureWidget::showEvent(QShowEvent*) {
    if (shownOnce_) return;
    shownOnce_ = true;
    // A window manager that is itself still starting (as at log-on) can lose the request to
    // map the window, which then never appears: ask again until it is on the screen.
    for (int seconds : {2, 5, 10}) {
        QTimer::singleShot(seconds * 1000, this, [this] {
            if (isVisible() && !x11::Viewable(windowHandle())) x11::MapAgain(windowHandle());
        });
    }
    FollowCompositor();
    ApplyShape();
    if (form_) form_->FormActivate();  // also when the window manager gives no focus on map
}

void FigureWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && form_) form_->FormActivate();
    QWidget::changeEvent(event);
}

void FigureWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closing_) return;
    closing_ = true;
    if (form_) form_->FormCloseQuery();  // always lets the close go ahead
    QApplication::quit();
}
