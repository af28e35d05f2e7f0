#pragma once
#include <memory>

#include <QTimer>

#include "platform/qt/FigureWidget.h"
#include "platform/qt/WindowPlacement.h"
#include "platform/qt/X11ScreenSaverWatch.h"
#include "platform/xdg/ClickSound.h"
#include "platform/xdg/GlibTicker.h"
#include "platform/xdg/SessionLockWatch.h"
#include "window/Platform.h"

class TFrm1;

// The form's requests carried out on a Linux desktop with Qt 6 (X11 or XWayland).
class QtPlatform : public Platform {
public:
    QtPlatform();

    // Routes the window's events to the form and shows the window.
    void Attach(TFrm1& form);
    // Stops all events to the form, before it goes away.
    void Detach();

    void SetBounds(int left, int top, int width, int height) override;
    void SetStayOnTop(bool stayOnTop) override;
    void SetOpacity(std::uint8_t alphaBlendValue) override;
    void SetToolWindow() override;
    void HideApplicationWindow() override {}  // X11 has no hidden application window
    void SetImageVisible(bool visible) override;
    void Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                 figure::FrameKey key) override;
    bool KeepsFrame(figure::FrameKey key) const override { return window_.KeepsFrame(key); }
    void StartSystemMove() override;
    void StartTimer(int intervalMs) override;
    void StopTimer() override;
    void Close() override;

    std::vector<Monitor> Monitors() const override;
    std::string ExecutablePath() const override;
    char DecimalSeparator() const override;
    void OpenUrl(const std::string& url) override;
    void OpenPath(const std::string& absolutePath) override;
    std::optional<std::string> ChooseFile(const std::string& filterCaption) override;
    std::optional<std::string> ChooseFolder(const std::string& caption) override;
    void PlayClick() override;
    void ShowMessage(const std::string& message) override;
    void TrimWorkingSet() override;
    void WriteAutostartEntry(const std::string& executablePath) override;
    void RemoveAutostartEntry(const std::string& executablePath) override;

private:
    void WatchWhetherSeen();
    void Tick();

    FigureWidget window_;
    WindowPlacement placement_{window_};
    // Tmr1: straight on GLib's loop where Qt runs it (a tick a frame costs less without Qt's
    // timer path), else a Qt timer.
    const bool glibLoop_ = GlibLoopRuns();
    xdg::GlibTicker glibTmr1_{[this] { Tick(); }};
    QTimer tmr1_;
    ClickSound click_{glibLoop_};
    X11ScreenSaverWatch screenSaver_;                    // and the monitors' power
    std::unique_ptr<xdg::SessionLockWatch> sessionLock_;  // where Qt's event loop is GLib's

    static bool GlibLoopRuns();
    TFrm1* form_ = nullptr;
    std::uint8_t opacity_ = 255;
};
