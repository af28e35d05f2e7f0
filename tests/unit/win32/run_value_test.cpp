// Autostart on Windows: the Run value's name and data, and the value in the real registry.
#include <windows.h>
#include <process.h>

#include <optional>

#include <gtest/gtest.h>

#include "platform/win32/RunValue.h"
#include "settings/WideText.h"

namespace {

std::optional<std::wstring> StoredRunValue(const std::string& name) {
    wchar_t data[1024] = {};
    DWORD size = sizeof data, type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, win32::kRunKey, settings::Widen(name).c_str(), RRF_RT_ANY, &type, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ) return L"<not REG_SZ>";
    return std::wstring(data);
}

TEST(RunValue, IsNamedAfterTheFileAndHoldsThePathQuoted) {
    const struct {
        const char* path;
        const char* name;
        const char* data;
    } cases[] = {
        {"C:\\Program Files\\Figurine\\figurine.exe", "figurine.exe", "\"C:\\Program Files\\Figurine\\figurine.exe\""},
        {"\\\\server\\share\\fig.exe", "fig.exe", "\"\\\\server\\share\\fig.exe\""},
        {"C:/tools/renamed.exe", "renamed.exe", "\"C:/tools/renamed.exe\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32::RunValueName(c.path), c.name);
        EXPECT_EQ(win32::RunValueData(c.path), c.data);
    }
}

// Writes a value under the real Run key and removes it again (Wine's wineboot and a real
// log-on would start whatever stays there).
TEST(RunValue, IsWrittenAsTextAndRemovedByNameOnly) {
    const std::string pid = std::to_string(::_getpid());
    const std::string path = "C:\\Program Files\\Zo\xc3\xab\\figurine-test-" + pid + ".exe";
    const std::string other = "C:\\elsewhere\\figurine-test-other-" + pid + ".exe";
    win32::WriteRunValue(path);
    win32::WriteRunValue(other);
    EXPECT_EQ(StoredRunValue(win32::RunValueName(path)), settings::Widen("\"" + path + "\""));
    win32::RemoveRunValue(path);
    win32::RemoveRunValue(path);  // not there any more: nothing happens
    EXPECT_EQ(StoredRunValue(win32::RunValueName(path)), std::nullopt);
    EXPECT_TRUE(StoredRunValue(win32::RunValueName(other))) << "only the current name is removed";
    win32::RemoveRunValue(other);
    EXPECT_EQ(StoredRunValue(win32::RunValueName(other)), std::nullopt);
}

}  // namespace
