#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"
#include "platform/win32/OwnerWindow.h"
#include "platform/win32/TickSchedule.h"
#include "platform/win32/UnseenWatch.h"
#include "window/DragGesture.h"

class TFrm1;

namespace win32 {

// The figure's window: a borderless, topmost tool window (no taskbar button, no Alt+Tab
// entry) drawn with per-pixel alpha. White becomes alpha 0, which Windows leaves out of
// both the picture and the hit test, so the desktop shows and clicks pass through there;
// the rest is blended at the opacity. Mouse, timer and session messages go to the form.
class FigureWindow {
public:
    FigureWindow();
    ~FigureWindow();
    FigureWindow(const FigureWindow&) = delete;
    FigureWindow& operator=(const FigureWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    HWND Owner() const { return owner_->Handle(); }  // of the menu, the dialogs and the shell's messages
    void SetForm(TFrm1* form) { form_ = form; }
    void ShowWithoutActivating();

    void SetBounds(int left, int top, int width, int height);
    void SetStayOnTop(bool stayOnTop);
    void SetOpacity(std::uint8_t alpha);
    void SetToolWindow();
    void SetImageVisible(bool visible);
    void Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                 figure::FrameKey key);
    void ArmMove() { drag_.Arm(); }
    void StartTimer(int intervalMs);
    void StopTimer();

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void ResizeSurface(int width, int height);
    // Hands the surface (or only its `changed` part) to the window system.
    void Update(const POINT* position, const RECT* changed = nullptr);
    DragGesture::Point WindowPosition() const;
    void Press(DragGesture::Button button);
    void Motion(WPARAM keys);
    void Release(DragGesture::Button button);
    void OpenMenu(POINT at);
    POINT Centre() const;
    void RunClose();
    double NowMs() const;

    HWND hwnd_ = nullptr;
    std::unique_ptr<OwnerWindow> owner_;
    TFrm1* form_ = nullptr;
    bool closing_ = false;  // saved for a way out; a cancelled end of the session clears it

    // The surface: a 32-bit premultiplied top-down DIB the size of the window.
    HDC surfaceDc_ = nullptr;
    HBITMAP surface_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    SIZE size_{0, 0};
    std::uint8_t alpha_ = 255;
    bool imageVisible_ = true;
    figure::FrameKey shownKey_{};
    std::vector<std::uint32_t> row_;  // scratch for writing a frame

    // The left button hands a drag to the system's move loop; the others are followed here.
    DragGesture drag_;

    TickSchedule schedule_;
    LARGE_INTEGER frequency_{};
    UnseenWatch unseen_;  // the session's lock, the display's power, the screen saver
};

}  // namespace win32
