// What the end-to-end tests under Wine need done from inside Wine, where no X tool reaches:
//   wine_helper end-session-cancelled   the system's question at a log-off, then "the log-off was called off"
//   wine_helper context-menu-key        what Shift+F10 or the menu key sends the window with the focus
//   wine_helper busy RELEASE_FILE       a program that starts and does not answer until RELEASE_FILE exists
// The first two speak to the running figure's window; each prints what the window answered.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

HWND FigureWindow() { return FindWindowW(L"FigurineFigure", nullptr); }

int EndSessionCancelled() {
    const HWND figure = FigureWindow();
    if (!figure) return 2;
    const LRESULT mayEnd = SendMessageW(figure, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(figure, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    std::printf("query answered %d\n", int(mayEnd));
    return 0;
}

int ContextMenuKey() {
    const HWND figure = FigureWindow();
    if (!figure) return 2;
    // Posted, as the menu it opens is modal.
    return PostMessageW(figure, WM_CONTEXTMENU, WPARAM(figure), LPARAM(-1)) ? 0 : 1;
}

// A window of its own (so the process has a message queue) that is never served: anyone
// waiting for this program to be ready for input waits until it ends.
int Busy(const wchar_t* releaseFile) {
    CreateWindowExW(0, L"STATIC", L"busy", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    while (GetFileAttributesW(releaseFile) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"end-session-cancelled") == 0) return EndSessionCancelled();
    if (argc == 2 && std::wcscmp(argv[1], L"context-menu-key") == 0) return ContextMenuKey();
    if (argc >= 3 && std::wcscmp(argv[1], L"busy") == 0) return Busy(argv[2]);
    std::fprintf(stderr, "usage: wine_helper end-session-cancelled | context-menu-key | busy RELEASE_FILE\n");
    return 64;
}
