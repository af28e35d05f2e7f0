#pragma once
#include <cstdint>
#include <memory>

#include <glib.h>

#include "platform/wayland/Connection.h"
#include "platform/wayland/FigureSurface.h"
#include "platform/wayland/GrabOrigin.h"
#include "platform/wayland/Seat.h"
#include "platform/xdg/ClickSound.h"
#include "window/DragGesture.h"
#include "window/Menu.h"
#include "window/Platform.h"

class TFrm1;

namespace wayland {

class PopupMenu;

// The form's requests carried out natively on a Wayland compositor with the layer shell:
// the figure is a layer surface of one output, its frames shared-memory buffers, its drags
// followed here from the pointer's motion, its menu a popup of its own. Everything runs on
// GLib's default main loop, which the click sound and the file-chooser portal share.
class WaylandPlatform : public Platform, public SeatEvents {
public:
    explicit WaylandPlatform(Connection& connection);
    ~WaylandPlatform() override;

    // Routes events to the form, and back out: `quit` ends the main loop.
    void Attach(TFrm1& form, GMainLoop* loop);
    void Detach();

    void SetBounds(int left, int top, int width, int height) override;
    void SetStayOnTop(bool stayOnTop) override;
    void SetOpacity(std::uint8_t alphaBlendValue) override;
    void SetToolWindow() override {}          // a layer surface has no taskbar or switcher entry
    void HideApplicationWindow() override {}  // nor an application window
    void SetImageVisible(bool visible) override;
    void Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                 figure::FrameKey key) override;
    bool KeepsFrame(figure::FrameKey key) const override { return surface_ && surface_->Keeps(key); }
    void StartSystemMove() override { drag_.Arm(); }
    void StartTimer(int intervalMs) override;
    void StopTimer() override;
    void Close() override;

    // The figure's output is its monitor: the only one, at (0, 0) of its own pixels.
    std::vector<Monitor> Monitors() const override;
    std::string ExecutablePath() const override;
    char DecimalSeparator() const override;
    void OpenUrl(const std::string& url) override;
    void OpenPath(const std::string& absolutePath) override;
    std::optional<std::string> ChooseFile(const std::string& filterCaption) override;
    std::optional<std::string> ChooseFolder(const std::string& caption) override;
    void PlayClick() override { click_.Play(); }
    void TrimWorkingSet() override;
    void WriteAutostartEntry(const std::string& executablePath) override;
    void RemoveAutostartEntry(const std::string& executablePath) override;

    // The connection is gone: save, and end without another word to the compositor.
    void ConnectionLost();

private:
    // Seat events.
    void PointerEnter(wl_surface* surface, std::uint32_t serial, double x, double y) override;
    void PointerLeave(wl_surface* surface) override;
    void PointerMotion(double x, double y) override;
    void PointerRelativeMotion(double dx, double dy) override;
    void PointerFrame() override;
    void PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed) override;
    void KeyPressed(std::uint32_t keysym) override;

    void Tick();
    void ScheduleTicks();
    void FrameShown();
    void SurfaceClosed();
    void OutputRemoved(const Output& removed);
    void OutputChanged(const Output& output);
    void ScaleChanged();
    DragGesture::Point Local() const;  // the pointer on its surface, in device pixels
    DragGesture::Point PointerOnScreen() const;
    void LearnGrabOrigin();
    void FollowMotion();  // the pointer's last position, once its frame is complete
    void FollowPointer();
    void OpenMenu();
    void MenuChosen(std::optional<MenuItemId> item);
    void EndLoop();

    Connection& connection_;
    std::unique_ptr<FigureSurface> surface_;
    std::unique_ptr<Seat> seat_;
    std::unique_ptr<PopupMenu> menu_;
    ClickSound click_{true};
    TFrm1* form_ = nullptr;
    GMainLoop* loop_ = nullptr;
    guint timer_ = 0, signalWatch_ = 0, menuDone_ = 0;
    std::optional<MenuItemId> chosen_;
    int interval_ = 0;     // while the form wants ticks; 0 when it stopped them
    bool paused_ = false;  // the last frame is not shown yet (the output is hidden or off): no ticks
    bool closing_ = false;
    bool activated_ = false;  // the first frame has been shown
    std::uint32_t moves_ = 0;         // the figure's moves to another output so far
    std::uint32_t movesAtClose_ = 0;  // ... when the compositor closed its surface
    wl_callback* closeCheck_ = nullptr;  // the sync that tells why it was closed
    bool dialogOpen_ = false;

    wl_surface* pointerSurface_ = nullptr;
    double pointerX_ = 0, pointerY_ = 0;  // on pointerSurface_
    DragGesture::Point pointerOrigin_;    // where the figure's surface was for that position (device pixels)
    bool motionPending_ = false;          // a motion whose frame has not ended yet
    std::uint32_t lastButtonSerial_ = 0;
    std::uint32_t lastLeftPress_ = 0;  // time, ms
    DragGesture::Point lastLeftAt_;
    bool haveLeftPress_ = false;
    DragGesture drag_;
    // What the pointer's surface positions count from while a button is held: sway counts
    // them from where the surface was at the press for the whole press, others from where
    // the surface is now. Found at the first motion after the figure has moved far enough.
    GrabOrigin grabOrigin_ = GrabOrigin::Unknown;
    DragGesture::Point originAtPress_, localAtPress_;
    double travelX_ = 0, travelY_ = 0;  // the pointer's relative motion since the press (surface pixels)
    bool travelled_ = false;            // some came: the compositor offers relative motion
};

}  // namespace wayland
