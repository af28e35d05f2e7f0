#include "platform/win32/UnseenWatch.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <cstring>
#include <vector>

namespace {

using win32::UnseenChange;
using win32::UnseenChangeOf;
using enum UnseenReason;

constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kPowerSource = {0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};

// A power setting notice as the system lays it out: the setting, the data's length, the data.
std::vector<unsigned char> PowerSetting(const GUID& setting, DWORD value) {
    std::vector<unsigned char> bytes(offsetof(POWERBROADCAST_SETTING, Data) + sizeof value);
    auto* notice = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes.data());
    notice->PowerSetting = setting;
    notice->DataLength = sizeof value;
    std::memcpy(notice->Data, &value, sizeof value);
    return bytes;
}

TEST(UnseenChangeOf, ReadsTheSessionsLockAndTheDisplaysPower) {
    auto off = PowerSetting(kConsoleDisplayState, 0), on = PowerSetting(kConsoleDisplayState, 1),
         dimmed = PowerSetting(kConsoleDisplayState, 2), battery = PowerSetting(kPowerSource, 1);
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::optional<UnseenChange> want;
    } cases[] = {
        {"locked", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0, UnseenChange{SessionLocked, true}},
        {"unlocked", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0, UnseenChange{SessionLocked, false}},
        {"another session event", WM_WTSSESSION_CHANGE, WTS_SESSION_LOGON, 0, std::nullopt},
        {"display off", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(off.data()), UnseenChange{MonitorsOff, true}},
        {"display on", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(on.data()), UnseenChange{MonitorsOff, false}},
        {"display dimmed: still seen", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(dimmed.data()),
         UnseenChange{MonitorsOff, false}},
        {"another power setting", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(battery.data()), std::nullopt},
        {"resume from sleep", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, std::nullopt},
        {"any other message", WM_TIMER, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(UnseenChangeOf(c.message, c.wParam, c.lParam), c.want) << c.what;
}

}  // namespace
