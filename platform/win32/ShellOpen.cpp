#include "platform/win32/ShellOpen.h"

#include <objbase.h>
#include <shellapi.h>

namespace win32 {
namespace {

struct Request {
    HWND owner;
    std::wstring target;
    int showCommand;
};

DWORD WINAPI Run(void* parameter) {
    Request* request = static_cast<Request*>(parameter);
    // The shell's handlers are COM objects that expect a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ShellExecuteW(request->owner, L"open", request->target.c_str(), nullptr, nullptr, request->showCommand);
    if (SUCCEEDED(com)) CoUninitialize();
    delete request;
    return 0;
}

}  // namespace

void ShellOpen(HWND owner, const std::wstring& target, int showCommand) {
    auto* request = new Request{owner, target, showCommand};
    const HANDLE thread = CreateThread(nullptr, 0, &Run, request, 0, nullptr);
    if (!thread) {
        delete request;
        return;
    }
    CloseHandle(thread);
}

}  // namespace win32
