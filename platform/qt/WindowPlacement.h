#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "window/Platform.h"

class QScreen;
class QWidget;

// Where the figure's window is, in the screen's own pixels and counted from the primary
// monitor's top-left corner, as the form counts. This is the one place of the Qt layer that
// knows positions: a request goes to the window system once; what the window system then
// reports (X ConfigureNotify, or Qt's move events elsewhere) is handed to the form as the
// window's position. The monitors are read at start and again only when one of them is
// added, removed, moved or resized, or another one becomes the primary one.
class WindowPlacement : public QObject, public QAbstractNativeEventFilter {
public:
    struct Handlers {
        std::function<void(int left, int top)> moved;  // the window system has put the window there
        std::function<void()> monitorsChanged;         // after `moved` with the new origin
    };

    explicit WindowPlacement(QWidget& window);
    ~WindowPlacement() override;
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    std::vector<Platform::Monitor> Monitors() const;
    void SetBounds(int left, int top, int width, int height);
    void WindowShown();  // the native window is mapped: it gets the bounds asked for so far, exactly

    // Where the pointer is on the root window, in screen pixels (Qt's own positions are
    // rounded to its scaled pixels).
    QPoint Pointer() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;  // off X11: Qt's move events

private:
    void ReadMonitors();
    void FollowMonitors();
    void Arrived(QPoint root);
    QRect Scaled(QRect root) const;  // in Qt's scaled pixels, for Qt's own geometry calls

    QWidget& window_;
    const bool onX11_;
    Handlers handlers_;
    std::vector<QMetaObject::Connection> screenGeometry_;
    QTimer changes_;  // one reading after a burst of screen signals (xrandr sends several)
    QPoint origin_;   // the primary monitor's top-left corner on the root window
    std::vector<Platform::Monitor> monitors_;
    double ratio_ = 1.0;  // the first one read: the window and its frames keep their size
    QRect requested_;               // on the root window, until the native window takes requests
    bool exact_ = false;            // requests go straight to the window system
    std::optional<QPoint> placed_;  // where the window system last put the window (root)
};
