#include "platform/win32/Win32Platform.h"

#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/FolderPath.h"
#include "platform/win32/Monitors.h"
#include "platform/win32/RunValue.h"
#include "platform/win32/ShellOpen.h"
#include "settings/WideText.h"
#include "window/Unit1.h"

using settings::Narrow;
using settings::Widen;

void Win32Platform::Attach(TFrm1& form) {
    window_.SetForm(&form);
    window_.ShowWithoutActivating();
    form.FormActivate();  // also when the window is shown without becoming the active one
}

void Win32Platform::Detach() { window_.SetForm(nullptr); }

void Win32Platform::Close() { PostMessageW(window_.Handle(), WM_CLOSE, 0, 0); }

std::vector<Platform::Monitor> Win32Platform::Monitors() const { return win32::ListMonitors(); }

std::string Win32Platform::ExecutablePath() const { return ThisExecutablePath(); }

std::string ThisExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);  // a long path: try again with room for it
    }
}

char Win32Platform::DecimalSeparator() const {
    wchar_t separator[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    return length == 2 && separator[0] > 0 && separator[0] < 128 ? char(separator[0]) : '.';
}

void Win32Platform::OpenUrl(const std::string& url) { win32::ShellOpen(window_.Owner(), Widen(url), SW_SHOWNORMAL); }

// The whole path is the file to open, with no parameters: nothing in it is read as arguments.
void Win32Platform::OpenPath(const std::string& absolutePath) {
    win32::ShellOpen(window_.Owner(), Widen(absolutePath), SW_SHOW);
}

std::optional<std::string> Win32Platform::ChooseFile(const std::string& filterCaption) {
    std::wstring filter = Widen(filterCaption);
    filter.append(1, L'\0').append(L"*.*").append(2, L'\0');
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_.Owner();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    return Narrow(file.data());
}

std::optional<std::string> Win32Platform::ChooseFolder(const std::string& caption) {
    const std::wstring title = Widen(caption);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = window_.Owner();
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen) return std::nullopt;
    const std::optional<std::wstring> path = win32::FileSystemPath(chosen);
    CoTaskMemFree(chosen);
    if (path) return Narrow(*path);
    // Never an empty path for a folder that has one: that would unbind the shortcut.
    ShowMessage("The chosen folder's path could not be read: the shortcut stays as it was.");
    return std::nullopt;
}

// A box the user has to close, owned like the dialog they just used.
void Win32Platform::ShowMessage(const std::string& message) {
    MessageBoxW(window_.Owner(), Widen(message).c_str(), L"Figurine", MB_OK | MB_ICONWARNING);
}

// The WAVE resource "SND1" of this program, played while the program goes on.
void Win32Platform::PlayClick() {
    PlaySoundW(L"SND1", GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

void Win32Platform::TrimWorkingSet() { SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1)); }

void Win32Platform::WriteAutostartEntry(const std::string& executablePath) { win32::WriteRunValue(executablePath); }

void Win32Platform::RemoveAutostartEntry(const std::string& executablePath) { win32::RemoveRunValue(executablePath); }
