#include "platform/win32/OwnerWindow.h"

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"FigurineOwner";

}  // namespace

OwnerWindow::OwnerWindow(HWND figure) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
        windowClass.lpfnWndProc = &OwnerWindow::Procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClassName;
        RegisterClassExW(&windowClass);
    }
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Figurine", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                            nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, LONG_PTR(figure));
}

OwnerWindow::~OwnerWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT CALLBACK OwnerWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU) {
        const auto figure = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (figure) PostMessageW(figure, WM_CONTEXTMENU, WPARAM(figure), -1);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace win32
