#include "platform/win32/UnseenWatch.h"

#include <wtsapi32.h>

#include <cstring>

namespace win32 {
namespace {

// GUID_CONSOLE_DISPLAY_STATE: a DWORD, 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr UINT_PTR kScreenSaverPoll = 2;  // a window timer beside the animation's
constexpr UINT kScreenSaverPollMs = 1000;

}  // namespace

std::optional<UnseenChange> UnseenChangeOf(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WTSSESSION_CHANGE) {
        if (wParam == WTS_SESSION_LOCK) return UnseenChange{UnseenReason::SessionLocked, true};
        if (wParam == WTS_SESSION_UNLOCK) return UnseenChange{UnseenReason::SessionLocked, false};
        return std::nullopt;
    }
    if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE && lParam) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        if (setting->PowerSetting != kConsoleDisplayState || setting->DataLength < sizeof(DWORD)) return std::nullopt;
        DWORD state = 0;
        std::memcpy(&state, setting->Data, sizeof state);
        return UnseenChange{UnseenReason::MonitorsOff, state == 0};
    }
    return std::nullopt;
}

void UnseenWatch::Start(HWND window, Report report) {
    window_ = window;
    report_ = std::move(report);
    sessionNotice_ = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
    // The display's state comes once at registration and with every change.
    displayNotice_ = RegisterPowerSettingNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    ReadScreenSaver();
}

void UnseenWatch::Stop() {
    if (!window_) return;
    KillTimer(window_, kScreenSaverPoll);
    if (displayNotice_) UnregisterPowerSettingNotification(displayNotice_);
    if (sessionNotice_) WTSUnRegisterSessionNotification(window_);
    displayNotice_ = nullptr;
    sessionNotice_ = false;
    window_ = nullptr;
    report_ = {};
}

std::optional<LRESULT> UnseenWatch::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kScreenSaverPoll) {
        ReadScreenSaver();
        return 0;
    }
    if (const auto change = UnseenChangeOf(message, wParam, lParam); change && report_) report_(change->reason, change->unseen);
    return std::nullopt;  // the window's default handling as well
}

void UnseenWatch::Tick() {
    if (window_ && GetTickCount64() - saverReadMs_ >= kScreenSaverPollMs) ReadScreenSaver();
}

void UnseenWatch::ReadScreenSaver() {
    saverReadMs_ = GetTickCount64();
    BOOL running = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) running = FALSE;
    if (bool(running) == saverRunning_) return;
    saverRunning_ = running;
    if (saverRunning_) {
        SetTimer(window_, kScreenSaverPoll, kScreenSaverPollMs, nullptr);
    } else {
        KillTimer(window_, kScreenSaverPoll);
    }
    if (report_) report_(UnseenReason::ScreenSaver, saverRunning_);
}

}  // namespace win32
