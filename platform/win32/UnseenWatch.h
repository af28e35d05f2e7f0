#pragma once
#include <windows.h>

#include <functional>
#include <optional>

#include "window/Unseen.h"

namespace win32 {

struct UnseenChange {
    UnseenReason reason;
    bool unseen;
    bool operator==(const UnseenChange&) const = default;
};

// What a window message says about whether anyone can see the screen: a locked or unlocked
// session (WM_WTSSESSION_CHANGE), the display turned off or on again (WM_POWERBROADCAST with
// GUID_CONSOLE_DISPLAY_STATE; a dimmed display still shows the figure).
std::optional<UnseenChange> UnseenChangeOf(UINT message, WPARAM wParam, LPARAM lParam);

// Follows the session's lock, the display's power and the screen saver for the figure's
// window and reports each change. The screen saver sends its start only to the foreground
// window, so whether it runs is asked of the system at most once a second: on the
// animation's own ticks while it runs (Tick), and by a one-second timer of the window only
// while the screen saver holds the pause.
class UnseenWatch {
public:
    using Report = std::function<void(UnseenReason, bool unseen)>;

    void Start(HWND window, Report report);
    void Stop();  // before the window goes
    // A message of the window; a value when it was for this watch alone.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Tick();  // on each animation tick

private:
    void ReadScreenSaver();

    HWND window_ = nullptr;
    Report report_;
    HPOWERNOTIFY displayNotice_ = nullptr;
    bool sessionNotice_ = false;
    bool saverRunning_ = false;
    ULONGLONG saverReadMs_ = 0;  // GetTickCount64 of the last reading; 0: none yet
};

}  // namespace win32
