// What the end-to-end tests under Wine need done from inside Wine, where no X tool reaches:
//   wine_helper end-session-cancelled   the system's question at a log-off, then "the log-off was called off"
//   wine_helper busy RELEASE_FILE       a program that starts and does not answer until RELEASE_FILE exists
// A Windows (not a console) program: Wine waits for one of those to be ready for input, as
// Windows does. Its status: 0 done (the figure said it may end), 1 the figure refused, 2 no figure.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

int EndSessionCancelled() {
    const HWND figure = FindWindowW(L"FigurineFigure", nullptr);
    if (!figure) return 2;
    const LRESULT mayEnd = SendMessageW(figure, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(figure, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    return mayEnd ? 0 : 1;
}

// A window of its own (so the process has a message queue) that is never served: anyone
// waiting for this program to be ready for input waits until it ends.
int Busy(const wchar_t* releaseFile) {
    CreateWindowExW(0, L"STATIC", L"busy", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    while (GetFileAttributesW(releaseFile) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 2 && std::wcscmp(argv[1], L"end-session-cancelled") == 0) return EndSessionCancelled();
    if (argc == 3 && std::wcscmp(argv[1], L"busy") == 0) return Busy(argv[2]);
    return 64;
}
