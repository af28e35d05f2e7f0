// The program on Windows: read the command line, then create the desktop layer and the
// form and run the message loop.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "EmbeddedAssets.h"
#include "platform/win32/Win32Platform.h"
#include "settings/SettingsPath.h"
#include "settings/WideText.h"
#include "window/CommandLine.h"
#include "window/Unit1.h"

TFrm1* Frm1 = nullptr;

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) args.push_back(settings::Narrow(argv[i]));
        LocalFree(argv);
    }
    return args;
}

// A GUI program has no console: the text goes to standard output when that was redirected
// to a file or a pipe ("figurine.exe --version > v.txt"), else into a message box.
void Show(const std::string& text, UINT icon) {
    const HANDLE out = GetStdHandle(icon == MB_ICONERROR ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        DWORD written = 0;
        WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    MessageBoxW(nullptr, settings::Widen(text).c_str(), L"Figurine", MB_OK | icon);
}

int RunFigure() {
    OleInitialize(nullptr);  // the folder browser's new dialog style needs OLE
    int status = 0;
    {
        Win32Platform platform;  // the figure's window: no taskbar button, no switcher entry
        TFrm1 form(platform, figure::DecodeSheetBmp(assets::SpriteSheet()));
        Frm1 = &form;
        platform.Attach(form);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        status = int(message.wParam);
        platform.Detach();
        Frm1 = nullptr;
    }
    OleUninitialize();
    return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> args = Arguments();
    const cli::Invocation invocation = cli::ParseCommandLine(args, nullptr, cli::kThisHost);
    const auto usage = [] {
        return cli::UsageText("figurine.exe", settings::SettingsPath(ThisExecutablePath()).value_or(""),
                              cli::kThisHost);
    };
    switch (invocation.action) {
        case cli::Action::Help:
            Show(usage(), MB_ICONINFORMATION);
            return cli::kExitOk;
        case cli::Action::Version:
            Show(cli::VersionText(), MB_ICONINFORMATION);
            return cli::kExitOk;
        case cli::Action::Fail:
            Show("figurine.exe: " + invocation.error + "\n\n" + usage(), MB_ICONERROR);
            return cli::kExitUsage;
        case cli::Action::Run:
            break;
    }
    return RunFigure();
}
