// Sends the figure's window the notice the system sends when the session is locked or unlocked:
//   session_notice lock|unlock
// Exit status 0 once the window has handled it, 1 for a wrong argument, 2 when there is no window.
#include <windows.h>
#include <wtsapi32.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 || (std::wcscmp(argv[1], L"lock") != 0 && std::wcscmp(argv[1], L"unlock") != 0)) return 1;
    const HWND figure = FindWindowW(L"FigurineFigure", nullptr);
    if (!figure) return 2;
    const WPARAM event = std::wcscmp(argv[1], L"lock") == 0 ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(figure, WM_WTSSESSION_CHANGE, event, 0, SMTO_ABORTIFHUNG, 5000, &result) ? 0 : 2;
}
