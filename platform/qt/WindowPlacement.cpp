#include "platform/qt/WindowPlacement.h"

#include <algorithm>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWidget>
#include <xcb/xcb.h>

#include "figure/Rounding.h"
#include "platform/qt/X11Window.h"

namespace {

QPoint Rounded(QPointF p) { return {figure::RoundToEven(p.x()), figure::RoundToEven(p.y())}; }

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window) : window_(window), onX11_(x11::Available()) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    ratio_ = primary ? primary->devicePixelRatio() : 1.0;
    ReadMonitors();
    changes_.setSingleShot(true);
    changes_.setInterval(0);
    QObject::connect(&changes_, &QTimer::timeout, this, [this] { FollowMonitors(); });
    for (auto signal : {&QGuiApplication::primaryScreenChanged, &QGuiApplication::screenAdded, &QGuiApplication::screenRemoved})
        QObject::connect(qGuiApp, signal, &changes_, qOverload<>(&QTimer::start));
    if (onX11_)
        QCoreApplication::instance()->installNativeEventFilter(this);
    else
        window_.installEventFilter(this);
}

WindowPlacement::~WindowPlacement() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

// On X11 as RandR has them, in root window pixels. Elsewhere from Qt, which keeps a
// screen's top-left corner in the root window's pixels and scales its size from there.
// Every monitor gets the first pixel ratio: the figure keeps its size throughout.
void WindowPlacement::ReadMonitors() {
    for (const auto& connection : screenGeometry_) QObject::disconnect(connection);
    screenGeometry_.clear();
    monitors_.clear();
    std::vector<QRect> areas = x11::Monitors();
    if (areas.empty()) {
        QList<QScreen*> screens = QGuiApplication::screens();
        const QScreen* primary = QGuiApplication::primaryScreen();
        std::stable_partition(screens.begin(), screens.end(), [primary](const QScreen* s) { return s == primary; });
        for (QScreen* screen : screens) {
            const QRect g = screen->geometry();
            const double r = screen->devicePixelRatio();
            areas.emplace_back(g.topLeft(), QSize(figure::RoundToEven(g.width() * r), figure::RoundToEven(g.height() * r)));
            screenGeometry_.push_back(QObject::connect(screen, &QScreen::geometryChanged, &changes_, qOverload<>(&QTimer::start)));
        }
    }
    if (areas.empty()) return;
    origin_ = areas.front().topLeft();
    for (const QRect& a : areas) monitors_.push_back({a.x() - origin_.x(), a.y() - origin_.y(), a.width(), a.height(), ratio_});
}

std::vector<Platform::Monitor> WindowPlacement::Monitors() const {
    if (monitors_.empty()) return {{0, 0, 1024, 768, 1.0}};
    return monitors_;
}

// The window stays where it is on the root window; counted from the new origin it may
// now lie elsewhere, and the form decides from there.
void WindowPlacement::FollowMonitors() {
    ReadMonitors();
    if (placed_ && handlers_.moved) handlers_.moved(placed_->x() - origin_.x(), placed_->y() - origin_.y());
    if (handlers_.monitorsChanged) handlers_.monitorsChanged();
}

void WindowPlacement::SetBounds(int left, int top, int width, int height) {
    const QRect root(origin_ + QPoint(left, top), QSize(width, height));
    if (exact_) {
        x11::Configure(window_.windowHandle(), root);
        return;
    }
    requested_ = root;
    window_.setGeometry(Scaled(root));
}

// Qt made and mapped the window from its scaled geometry and size hints, which can be a
// pixel off at a fractional ratio.
void WindowPlacement::WindowShown() {
    if (!onX11_ || exact_) return;
    exact_ = true;
    x11::Configure(window_.windowHandle(), requested_);
}

QRect WindowPlacement::Scaled(QRect root) const {
    const QPointF topLeft = QPointF(origin_) + QPointF(root.topLeft() - origin_) / ratio_;
    return {Rounded(topLeft), QSize(figure::RoundToEven(root.width() / ratio_), figure::RoundToEven(root.height() / ratio_))};
}

QPoint WindowPlacement::Pointer() const {
    if (const auto root = x11::PointerPosition()) return *root;
    const QPoint global = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(global);
    const QPointF corner = screen ? QPointF(screen->geometry().topLeft()) : QPointF(origin_);
    return Rounded(corner + (QPointF(global) - corner) * ratio_);
}

void WindowPlacement::Arrived(QPoint root) {
    placed_ = root;
    if (handlers_.moved) handlers_.moved(root.x() - origin_.x(), root.y() - origin_.y());
}

// A window manager's report (sent by it, not by the server) gives the position on the root
// window; the server's own is relative to the parent, which is the window manager's frame
// once there is one, so that one is asked of the server.
bool WindowPlacement::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    if (x11::MonitorsChangedEvent(eventType, message)) changes_.start();
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    const WId id = window_.internalWinId();
    if (!id || configure->window != xcb_window_t(id)) return false;
    if (event->response_type & 0x80)
        Arrived({configure->x, configure->y});
    else if (const auto root = x11::RootPosition(window_.windowHandle()))
        Arrived(*root);
    return false;  // Qt follows the window's geometry as well
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Move)
        Arrived(Rounded(QPointF(origin_) + QPointF(static_cast<QMoveEvent*>(event)->pos() - origin_) * ratio_));
    return false;
}
