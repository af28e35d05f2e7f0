#include "platform/qt/QtPlatform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/qt/CloseSignals.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/X11Window.h"
#include "platform/xdg/AutostartEntry.h"
#include "platform/xdg/DesktopOpen.h"
#include "platform/xdg/ExecutablePath.h"
#include "platform/xdg/FileUrl.h"
#include "platform/xdg/Process.h"
#include "window/Unit1.h"

QtPlatform::QtPlatform() {
    window_.SetPlacement(&placement_);
    tmr1_.setTimerType(Qt::PreciseTimer);
}

void QtPlatform::Attach(TFrm1& form) {
    form_ = &form;
    window_.SetForm(&form);
    placement_.SetHandlers({[this](int left, int top) {
                                if (form_) form_->FormMoved(left, top);
                            },
                            [this] {
                                if (form_) form_->MonitorsChanged();
                            }});
    QObject::connect(&tmr1_, &QTimer::timeout, &window_, [this] { Tick(); });
    OnCloseSignals([this] { Close(); });
    window_.winId();
    // Qt leaves a window's base size unset (-1 x -1) and, when it scales (QT_SCALE_FACTOR),
    // sends it scaled in the size hints: -2 x -2 at 2, which fluxbox reads as a minimum of
    // 2^32 - 2 and sizes the window to 65534 x 65534. A base of 0 x 0 is sent as it is.
    window_.windowHandle()->setBaseSize(QSize(0, 0));
    WatchWhetherSeen();
    x11::SkipTaskbarAndPager(window_.windowHandle(), false);
    x11::ShowOnEveryDesktop(window_.windowHandle(), false);
    SetOpacity(opacity_);
    window_.show();
    x11::ShowOnEveryDesktop(window_.windowHandle(), true);  // also where the window manager read the map first
    placement_.WindowShown();
}

// Nobody sees the figure while the screen saver runs, the monitors are off or the session is
// locked. The lock comes over D-Bus from GLib's main context, which is Qt's event loop unless
// Qt was told not to use GLib's.
void QtPlatform::WatchWhetherSeen() {
    const auto report = [this](UnseenReason reason, bool unseen) {
        if (form_) form_->FormUnseen(reason, unseen);
    };
    screenSaver_.Start(window_.windowHandle(), report);
    if (glibLoop_)
        sessionLock_ = std::make_unique<xdg::SessionLockWatch>([report](bool locked) { report(UnseenReason::SessionLocked, locked); });
}

void QtPlatform::Tick() {
    screenSaver_.Tick();
    window_.CheckMappedWhenDue();
    if (form_) form_->Tmr1Timer();
}

void QtPlatform::SetBounds(int left, int top, int width, int height) { placement_.SetBounds(left, top, width, height); }

void QtPlatform::Detach() {
    StopTimer();
    screenSaver_.Stop();
    sessionLock_.reset();
    window_.SetForm(nullptr);
    placement_.SetHandlers({});
    form_ = nullptr;
}

void QtPlatform::SetStayOnTop(bool stayOnTop) { window_.SetStayOnTop(stayOnTop); }

void QtPlatform::SetOpacity(std::uint8_t alphaBlendValue) {
    opacity_ = alphaBlendValue;
    if (!x11::Available()) {
        window_.setWindowOpacity(alphaBlendValue / 255.0);
    } else if (window_.windowHandle()) {
        x11::SetOpacity(window_.windowHandle(), alphaBlendValue);
    }
}

void QtPlatform::SetToolWindow() {
    if (window_.windowHandle()) x11::SkipTaskbarAndPager(window_.windowHandle(), window_.isVisible());
}

void QtPlatform::SetImageVisible(bool visible) { window_.SetImageVisible(visible); }

void QtPlatform::Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                         figure::FrameKey key) {
    window_.ShowFrame(pixels, width, height, opaque, key);
}

void QtPlatform::StartSystemMove() { window_.StartMove(); }

void QtPlatform::StartTimer(int intervalMs) {
    if (glibLoop_) {
        glibTmr1_.Start(std::chrono::milliseconds(intervalMs));
    } else {
        tmr1_.start(intervalMs);
    }
}

void QtPlatform::StopTimer() {
    glibTmr1_.Stop();
    tmr1_.stop();
}

void QtPlatform::Close() { window_.close(); }

std::vector<Platform::Monitor> QtPlatform::Monitors() const { return placement_.Monitors(); }

std::string QtPlatform::ExecutablePath() const { return xdg::OwnExecutablePath(); }

char QtPlatform::DecimalSeparator() const { return xdg::DecimalSeparator(); }

void QtPlatform::OpenUrl(const std::string& url) { xdg::OpenWithDesktop(url); }

// A file URL: the desktop opens the path as one whole name; nothing in it is parsed as
// arguments or shell syntax. Qt's own URL would re-encode the path (bytes that are not UTF-8
// become another character) and read a path starting with "//" as a host.
void QtPlatform::OpenPath(const std::string& absolutePath) { xdg::OpenWithDesktop(xdg::FileUrl(absolutePath)); }

std::optional<std::string> QtPlatform::ChooseFile(const std::string& filterCaption) {
    return ChooseFileDialog(&window_, filterCaption);
}

std::optional<std::string> QtPlatform::ChooseFolder(const std::string& caption) { return ChooseFolderDialog(&window_, caption); }

void QtPlatform::PlayClick() { click_.Play(); }

// Qt's UI thread runs GLib's main loop on Linux unless told otherwise (QT_NO_GLIB).
bool QtPlatform::GlibLoopRuns() {
    const auto* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}
// A box the user has to close, owned by the figure like the dialog they just used; the line
// on stderr stays for a session log.
void QtPlatform::ShowMessage(const std::string& message) {
    Platform::ShowMessage(message);
    QMessageBox::warning(&window_, QStringLiteral("Figurine"), QString::fromStdString(message));
}

void QtPlatform::TrimWorkingSet() { xdg::TrimHeap(); }

void QtPlatform::WriteAutostartEntry(const std::string& executablePath) { xdg::WriteAutostartEntry(executablePath); }

void QtPlatform::RemoveAutostartEntry(const std::string& executablePath) { xdg::RemoveAutostartEntry(executablePath); }
