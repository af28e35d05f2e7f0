#pragma once
#include <windows.h>

namespace win32 {

// A window that is never shown and owns the figure's menu and dialogs. It becomes the
// foreground window TrackPopupMenu needs (else the menu would not close on a click
// elsewhere) and the owner a dialog sits above, so the figure's own window is never
// activated and owns nothing: under Wine an activated or owning window is handed to the
// window manager and mapped again as a managed one. Keys that reach it while it has the
// focus (after the menu) ask the figure for its menu, as they would the figure itself.
class OwnerWindow {
public:
    explicit OwnerWindow(HWND figure);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
};

}  // namespace win32
