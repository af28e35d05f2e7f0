#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"

// Everything the form asks of the desktop. The form holds all state and rules; an
// implementation only carries out these requests (platform/qt for Linux, a fake in tests).
class Platform {
public:
    virtual ~Platform() = default;

    // The figure window. Positions and sizes are in the screen's own pixels, positions from
    // the top-left corner of the primary monitor.
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void SetStayOnTop(bool stayOnTop) = 0;  // z-order only: no move, no activation
    virtual void SetOpacity(std::uint8_t alphaBlendValue) = 0;
    virtual void SetToolWindow() = 0;          // no taskbar button, no window-switcher entry
    virtual void HideApplicationWindow() = 0;  // the application's own window, where the platform has one
    virtual void SetImageVisible(bool visible) = 0;
    // Shows the frame now in the back buffer's top-left width x height corner: `pixels`
    // holds those pixels, `opaque` lists where they are not white, `key` names the composed
    // frame (the same key, the same pixels).
    virtual void Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                         figure::FrameKey key) = 0;
    // Whether the platform holds that frame's picture itself from now on (until a frame of
    // another generation comes): the form then keeps no copy of its pixels, and later
    // Present calls for the key may pass an empty picture of the frame's size.
    virtual bool KeepsFrame(figure::FrameKey) const { return false; }
    virtual void StartSystemMove() = 0;  // the window follows the pointer until the button is released
    virtual void StartTimer(int intervalMs) = 0;  // Tmr1: the form's Tmr1Timer every interval
    virtual void StopTimer() = 0;                  // no more ticks until the next StartTimer
    virtual void Close() = 0;  // takes the one close path: the form's close query, then the end

    // The desktop around it.
    struct Monitor {
        int left, top, width, height;  // in screen pixels, from the primary monitor's top-left corner
        double pixelRatio = 1.0;       // screen pixels per pixel of the figure at 100 % (HiDPI: 1.5, 2)
    };
    // Every monitor, the primary one first (at 0, 0); never empty.
    virtual std::vector<Monitor> Monitors() const = 0;
    virtual std::string ExecutablePath() const = 0;
    virtual char DecimalSeparator() const = 0;  // of the user's locale
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void OpenPath(const std::string& absolutePath) = 0;  // as one whole path, never through a shell
    virtual std::optional<std::string> ChooseFile(const std::string& filterCaption) = 0;
    virtual std::optional<std::string> ChooseFolder(const std::string& caption) = 0;
    virtual void PlayClick() = 0;  // asynchronous
    // Tells the user at once why a choice of theirs was not carried out, where they see it
    // (a message box on a desktop). This fallback writes one line on stderr.
    virtual void ShowMessage(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
    virtual void TrimWorkingSet() = 0;
    // Start at log-on. Both throw std::exception when the entry cannot be written.
    virtual void WriteAutostartEntry(const std::string& executablePath) = 0;
    virtual void RemoveAutostartEntry(const std::string& executablePath) = 0;
};
