#include "platform/win32/RunValue.h"

#include <windows.h>

#include "settings/SettingsError.h"
#include "settings/WideText.h"

namespace win32 {

std::string RunValueName(const std::string& executablePath) {
    return executablePath.substr(executablePath.find_last_of("\\/") + 1);
}

std::string RunValueData(const std::string& executablePath) { return "\"" + executablePath + "\""; }

void WriteRunValue(const std::string& executablePath) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw settings::WriteError("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const std::wstring name = settings::Widen(RunValueName(executablePath));
    const std::wstring data = settings::Widen(RunValueData(executablePath));
    const LONG status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                       DWORD((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) throw settings::WriteError(RunValueName(executablePath));
}

void RemoveRunValue(const std::string& executablePath) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, settings::Widen(RunValueName(executablePath)).c_str());
    RegCloseKey(key);
}

}  // namespace win32
