#include "platform/win32/FigureWindow.h"

#include <cstring>

#include "platform/win32/FrameSurface.h"
#include "platform/win32/PopupMenu.h"
#include "window/Unit1.h"

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"FigurineFigure";
constexpr UINT_PTR kTmr1 = 1;

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, kClassName, &windowClass)) return;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
}

POINT CursorPosition() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return cursor;
}

}  // namespace

FigureWindow::FigureWindow() {
    QueryPerformanceFrequency(&frequency_);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClassOnce(instance, &FigureWindow::Procedure);
    CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"Figurine", WS_POPUP, 0, 0,
                    TFrm1::kDesignedClientWidth, TFrm1::kDesignedClientHeight, nullptr, nullptr, instance, this);
    owner_ = std::make_unique<OwnerWindow>(hwnd_);
    surfaceDc_ = CreateCompatibleDC(nullptr);
    ResizeSurface(TFrm1::kDesignedClientWidth, TFrm1::kDesignedClientHeight);
    unseen_.Start(hwnd_, [this](UnseenReason reason, bool unseen) {
        if (form_) form_->FormUnseen(reason, unseen);
    });
}

FigureWindow::~FigureWindow() {
    unseen_.Stop();
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (previousBitmap_) SelectObject(surfaceDc_, previousBitmap_);
    if (surface_) DeleteObject(surface_);
    DeleteDC(surfaceDc_);
}

void FigureWindow::ShowWithoutActivating() {
    Update(nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

// A new size gets a new, empty surface: nothing drawn for the old size is ever shown in
// the resized window.
void FigureWindow::ResizeSurface(int width, int height) {
    if (width == size_.cx && height == size_.cy) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like the composed frames
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP surface = CreateDIBSection(surfaceDc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!surface) return;
    const HGDIOBJ previous = SelectObject(surfaceDc_, surface);
    if (!previousBitmap_) previousBitmap_ = previous;
    if (surface_) DeleteObject(surface_);
    surface_ = surface;
    bits_ = static_cast<std::uint32_t*>(bits);
    size_ = {width, height};
    shownKey_ = {};
}

void FigureWindow::Update(const POINT* position, const RECT* changed) {
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha_, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info{};
    info.cbSize = sizeof info;
    info.pptDst = position;
    info.psize = &size_;
    info.hdcSrc = surfaceDc_;
    info.pptSrc = &origin;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = changed;
    UpdateLayeredWindowIndirect(hwnd_, &info);
}

void FigureWindow::SetBounds(int left, int top, int width, int height) {
    POINT position{left, top};
    if (width != size_.cx || height != size_.cy) {
        ResizeSurface(width, height);
        Update(&position);  // moves and resizes with the new surface in one step
        return;
    }
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FigureWindow::SetStayOnTop(bool stayOnTop) {
    SetWindowPos(hwnd_, stayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FigureWindow::SetOpacity(std::uint8_t alpha) {
    alpha_ = alpha;
    Update(nullptr);
}

void FigureWindow::SetToolWindow() {
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    if (!(style & WS_EX_TOOLWINDOW)) SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, style | WS_EX_TOOLWINDOW);
}

void FigureWindow::SetImageVisible(bool visible) {
    imageVisible_ = visible;
    if (!visible && bits_) {
        std::memset(bits_, 0, std::size_t(size_.cx) * std::size_t(size_.cy) * 4);
        shownKey_ = {};
    }
    Update(nullptr);
}

// Pixels are 0xFFRRGGBB, which in memory is the DIB's BGRA with alpha 255: already
// premultiplied. Only the opaque runs are copied; everything else stays alpha 0. Only the
// rectangle that changed goes to the window system, which then blends and sends no more.
void FigureWindow::Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                           figure::FrameKey key) {
    const bool resized = width != size_.cx || height != size_.cy;
    if (resized) ResizeSurface(width, height);
    if (!bits_) return;
    if (key.cell >= 0 && key.generation == shownKey_.generation && key.cell == shownKey_.cell) return;
    const RECT changed = WriteFrame(bits_, size_.cx, size_.cy, pixels, opaque, row_);
    shownKey_ = key;
    if (imageVisible_ && (resized || !IsRectEmpty(&changed))) Update(nullptr, resized ? nullptr : &changed);
}

void FigureWindow::StartTimer(int intervalMs) {
    schedule_.Start(NowMs(), intervalMs);
    SetTimer(hwnd_, kTmr1, UINT(schedule_.WaitUntilNext(NowMs())), nullptr);
}

void FigureWindow::StopTimer() { KillTimer(hwnd_, kTmr1); }

double FigureWindow::NowMs() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency_.QuadPart);
}

DragGesture::Point FigureWindow::WindowPosition() const {
    RECT bounds{};
    GetWindowRect(hwnd_, &bounds);
    return {bounds.left, bounds.top};
}

void FigureWindow::Press(DragGesture::Button button) {
    const POINT cursor = CursorPosition();
    drag_.Press(button, {cursor.x, cursor.y}, WindowPosition());
    SetCapture(hwnd_);
    if (form_) form_->Scr1MouseDown();
}

void FigureWindow::Motion(WPARAM keys) {
    if (!drag_.Following()) return;
    const DragGesture::Button pressed = drag_.Pressed();
    const WPARAM held = pressed == DragGesture::Button::Left     ? MK_LBUTTON
                        : pressed == DragGesture::Button::Middle ? MK_MBUTTON
                                                                 : MK_RBUTTON;
    if (!(keys & held)) {  // released where we did not see it
        drag_.Cancel();
        return;
    }
    // Wine hands the capture away when a window is activated: take it back.
    if (GetCapture() != hwnd_) SetCapture(hwnd_);
    const POINT cursor = CursorPosition();
    const DragGesture::Point pointer{cursor.x, cursor.y};
    const DragGesture::Step step = drag_.Move(pointer);
    if (step == DragGesture::Step::None) return;
    const DragGesture::Point window = drag_.WindowAt(pointer);
    if (form_) form_->FormDragged(window.x, window.y);
    if (step == DragGesture::Step::FollowByHand) return;
    // From here the system's move loop follows the pointer until the button is released.
    ReleaseCapture();
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    const POINT now = CursorPosition();
    // A loop that ended with the button still held (Wine's, under load) leaves the rest to us.
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
        drag_.FollowByHandFrom({now.x, now.y}, WindowPosition());
        SetCapture(hwnd_);
        return;
    }
    // The drag ends where the button came up, whatever the window system made of the move
    // (a window manager may drop a move it was asked to do, and the loop still waits for the release).
    const DragGesture::Point end = drag_.WindowAt({now.x, now.y});
    if (end != WindowPosition() && form_) form_->FormDragged(end.x, end.y);
}

void FigureWindow::Release(DragGesture::Button button) {
    if (button != drag_.Pressed()) return;
    ReleaseCapture();
    if (drag_.Release(button)) OpenMenu(CursorPosition());
}

// The menu's owner is the hidden window, never the figure: see OwnerWindow.
void FigureWindow::OpenMenu(POINT at) {
    if (!form_) return;
    if (const auto chosen = TrackContextMenu(owner_->Handle(), form_->Marks(), at)) form_->MenuClick(*chosen);
}

POINT FigureWindow::Centre() const {
    RECT bounds{};
    GetWindowRect(hwnd_, &bounds);
    return {bounds.left + (bounds.right - bounds.left) / 2, bounds.top + (bounds.bottom - bounds.top) / 2};
}

// Every way out (Exit, a close request, the end of the session) saves once.
void FigureWindow::RunClose() {
    if (closing_ || !form_) return;
    closing_ = true;
    form_->FormCloseQuery();  // always lets the close go ahead
}

LRESULT CALLBACK FigureWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<FigureWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(created));
    }
    auto* self = reinterpret_cast<FigureWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->OnMessage(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT FigureWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto handled = unseen_.OnMessage(message, wParam, lParam)) return *handled;
    switch (message) {
        case WM_TIMER:
            if (wParam != kTmr1) break;
            SetTimer(hwnd_, kTmr1, UINT(schedule_.WaitAfterTick(NowMs())), nullptr);
            unseen_.Tick();
            if (form_) form_->Tmr1Timer();
            return 0;
        case WM_LBUTTONDOWN: Press(DragGesture::Button::Left); return 0;
        case WM_MBUTTONDOWN: Press(DragGesture::Button::Middle); return 0;
        case WM_RBUTTONDOWN: Press(DragGesture::Button::Right); return 0;
        case WM_LBUTTONDBLCLK:
            Press(DragGesture::Button::Left);  // the second press of a double-click is a press as well
            if (form_) form_->Scr1DblClick();
            return 0;
        case WM_MBUTTONDBLCLK: Press(DragGesture::Button::Middle); return 0;
        case WM_RBUTTONDBLCLK: Press(DragGesture::Button::Right); return 0;
        case WM_MOUSEMOVE: Motion(wParam); return 0;
        case WM_LBUTTONUP: Release(DragGesture::Button::Left); return 0;
        case WM_MBUTTONUP: Release(DragGesture::Button::Middle); return 0;
        case WM_RBUTTONUP: Release(DragGesture::Button::Right); return 0;
        // The figure's window is never activated, neither by a click nor by the move loop's
        // steps (which position it without SWP_NOACTIVATE): under Wine an active window is
        // handed to the window manager as a managed one. A click is still the moment the
        // user comes to the figure, which the form treats as its activation.
        case WM_MOUSEACTIVATE:
            if (form_) form_->FormActivate();
            return MA_NOACTIVATE;
        case WM_WINDOWPOSCHANGING:
            reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOACTIVATE;
            break;
        // Shift+F10 or the menu key (no position: -1) opens the menu at the figure; mouse
        // clicks open it on the right button's release, above, and bring no WM_CONTEXTMENU.
        case WM_CONTEXTMENU:
            OpenMenu(lParam == -1 ? Centre() : POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
            return 0;
        case WM_MOVE:
            if (form_) form_->FormMoved(short(LOWORD(lParam)), short(HIWORD(lParam)));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && form_) form_->FormActivate();
            return 0;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:  // the form sizes the window for the new scale itself
            if (form_) form_->MonitorsChanged();
            return 0;
        case WM_CLOSE:
            RunClose();
            DestroyWindow(hwnd_);
            return 0;
        case WM_QUERYENDSESSION:
            RunClose();
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) RunClose();
            else closing_ = false;  // the end was called off: the figure runs on, and the next way out saves
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd_, kTmr1);
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace win32
