#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <QWindow>

#include "window/Unseen.h"

struct xcb_connection_t;

// Follows what the X server knows of whether anyone can see its screen: the screen saver
// (MIT-SCREEN-SAVER reports each start and end as an event) and, where the server has DPMS,
// the monitors' power level. DPMS sends no event here, so the level is read again at most
// once a second: on the animation's own ticks while it runs (Tick), and by a one-second timer
// only while the monitors are off (nothing else wakes the program then). Each change is
// reported as a reason the figure is unseen.
class X11ScreenSaverWatch : public QAbstractNativeEventFilter {
public:
    using Report = std::function<void(UnseenReason, bool unseen)>;

    X11ScreenSaverWatch();
    ~X11ScreenSaverWatch();
    X11ScreenSaverWatch(const X11ScreenSaverWatch&) = delete;
    X11ScreenSaverWatch& operator=(const X11ScreenSaverWatch&) = delete;

    // Starts following the screen of `window` and reports what holds already. False off
    // X11 or where the server has neither extension.
    bool Start(QWindow* window, Report report);
    void Stop();
    // On each animation tick: the monitors' power level, when it was last read a second ago.
    void Tick();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void SetSaverOn(bool on);
    void ReadPowerLevel();

    xcb_connection_t* connection_ = nullptr;
    Report report_;
    std::uint8_t saverNotify_ = 0;  // the screen saver extension's event code; 0 without it
    bool dpms_ = false;             // the server can switch the monitors off
    bool saverOn_ = false, monitorsOff_ = false;
    std::chrono::steady_clock::time_point powerRead_{};
    QTimer monitorsOffPoll_;
};
