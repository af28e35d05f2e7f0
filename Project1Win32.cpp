// The program on Windows: create the desktop layer and the form, run the message loop.
#include <windows.h>
#include <ole2.h>

#include "EmbeddedAssets.h"
#include "platform/win32/Win32Platform.h"
#include "window/Unit1.h"

TFrm1* Frm1 = nullptr;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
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
