#include "platform/qt/X11ScreenSaverWatch.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

constexpr auto kPowerReadInterval = std::chrono::seconds(1);

bool SaverShowing(std::uint8_t state) {
    return state == XCB_SCREENSAVER_STATE_ON || state == XCB_SCREENSAVER_STATE_CYCLE;
}

}  // namespace

X11ScreenSaverWatch::X11ScreenSaverWatch() {
    monitorsOffPoll_.setInterval(int(std::chrono::milliseconds(kPowerReadInterval).count()));
    monitorsOffPoll_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&monitorsOffPoll_, &QTimer::timeout, [this] { ReadPowerLevel(); });
}

X11ScreenSaverWatch::~X11ScreenSaverWatch() { Stop(); }

bool X11ScreenSaverWatch::Start(QWindow* window, Report report) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window || connection_) return false;
    xcb_connection_t* c = x11->connection();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->winId())), nullptr);
    if (!geometry) return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c, &xcb_screensaver_id);
    const xcb_query_extension_reply_t* dpms = xcb_get_extension_data(c, &xcb_dpms_id);
    if (dpms && dpms->present) {
        xcb_dpms_capable_reply_t* capable = xcb_dpms_capable_reply(c, xcb_dpms_capable(c), nullptr);
        dpms_ = capable && capable->capable;
        std::free(capable);
    }
    const bool hasSaver = saver && saver->present;
    if (!hasSaver && !dpms_) return false;
    connection_ = c;
    report_ = std::move(report);
    QCoreApplication::instance()->installNativeEventFilter(this);
    if (hasSaver) {
        // Selected before the state is read, so that no change between the two goes unseen.
        saverNotify_ = std::uint8_t(saver->first_event + XCB_SCREENSAVER_NOTIFY);
        xcb_screensaver_select_input(c, root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
        xcb_screensaver_query_info_reply_t* info =
            xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr);
        if (info) SetSaverOn(SaverShowing(info->state));
        std::free(info);
    }
    if (dpms_) ReadPowerLevel();
    return true;
}

void X11ScreenSaverWatch::Stop() {
    if (!connection_) return;
    monitorsOffPoll_.stop();
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    connection_ = nullptr;
    report_ = {};
}

void X11ScreenSaverWatch::Tick() {
    if (dpms_ && connection_ && std::chrono::steady_clock::now() - powerRead_ >= kPowerReadInterval) ReadPowerLevel();
}

void X11ScreenSaverWatch::SetSaverOn(bool on) {
    if (on == saverOn_) return;
    saverOn_ = on;
    if (report_) report_(UnseenReason::ScreenSaver, on);
}

// The monitors show nothing in standby and suspend either.
void X11ScreenSaverWatch::ReadPowerLevel() {
    powerRead_ = std::chrono::steady_clock::now();
    xcb_dpms_info_reply_t* info = xcb_dpms_info_reply(connection_, xcb_dpms_info(connection_), nullptr);
    if (!info) return;
    const bool off = info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
    std::free(info);
    if (off) {
        monitorsOffPoll_.start();
    } else {
        monitorsOffPoll_.stop();
    }
    if (off == monitorsOff_) return;
    monitorsOff_ = off;
    if (report_) report_(UnseenReason::MonitorsOff, off);
}

bool X11ScreenSaverWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!saverNotify_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != saverNotify_) return false;
    SetSaverOn(SaverShowing(reinterpret_cast<const xcb_screensaver_notify_event_t*>(event)->state));
    // The monitors' power often changes with the screen saver (input ends both): the level is
    // read at once rather than up to a second later.
    if (dpms_) ReadPowerLevel();
    return false;
}
