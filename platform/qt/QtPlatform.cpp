#include "platform/qt/QtPlatform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "platform/qt/CloseSignals.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/X11Window.h"
#include "platform/xdg/AutostartEntry.h"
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
                                if (form_) form_->PrimaryScreenChanged();
                            }});
    QObject::connect(&tmr1_, &QTimer::timeout, &window_, [this] {
        if (form_) form_->Tmr1Timer();
    });
    OnCloseSignals([this] { Close(); });
    window_.winId();
    x11::SkipTaskbarAndPager(window_.windowHandle(), false);
    SetOpacity(opacity_);
    window_.show();
    placement_.WindowShown();
}

void QtPlatform::SetBounds(int left, int top, int width, int height) { placement_.SetBounds(left, top, width, height); }

void QtPlatform::Detach() {
    tmr1_.stop();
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

void QtPlatform::StartTimer(int intervalMs) { tmr1_.start(intervalMs); }

void QtPlatform::Close() { window_.close(); }

Platform::ScreenSize QtPlatform::PrimaryScreen() const { return placement_.PrimaryScreen(); }

std::string QtPlatform::ExecutablePath() const { return QCoreApplication::applicationFilePath().toStdString(); }

char QtPlatform::DecimalSeparator() const { return xdg::DecimalSeparator(); }

void QtPlatform::OpenUrl(const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

// A file URL: the desktop opens the path as one whole name; nothing in it is parsed as
// arguments or shell syntax.
void QtPlatform::OpenPath(const std::string& absolutePath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(absolutePath)));
}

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

void QtPlatform::TrimWorkingSet() { xdg::TrimHeap(); }

void QtPlatform::WriteAutostartEntry(const std::string& executablePath) { xdg::WriteAutostartEntry(executablePath); }

void QtPlatform::RemoveAutostartEntry(const std::string& executablePath) { xdg::RemoveAutostartEntry(executablePath); }
