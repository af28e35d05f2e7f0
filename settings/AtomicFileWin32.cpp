#include <windows.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "settings/AtomicFile.h"
#include "settings/WideText.h"

namespace settings {
namespace {

// Deletes the temporary file unless it has been moved over the target.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& target) {
        static std::atomic<unsigned> counter{std::random_device{}()};
        const std::size_t slash = target.find_last_of(L"\\/");
        for (int attempt = 0; attempt < 100 && handle_ == INVALID_HANDLE_VALUE; ++attempt) {
            name_ = target.substr(0, slash + 1) + L"." + target.substr(slash + 1) + L"." +
                    std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(counter++) + L".tmp";
            handle_ = CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        created_ = handle_ != INVALID_HANDLE_VALUE;
    }
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        if (created_ && !moved_) DeleteFileW(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    bool WriteAll(std::string_view content) {
        while (!content.empty()) {
            const DWORD chunk = DWORD(std::min<std::size_t>(content.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(handle_, content.data(), chunk, &written, nullptr) || written == 0) return false;
            content.remove_prefix(written);
        }
        return true;
    }

    // The content reaches the disk before the name does, so a crash leaves the old file or the new one.
    bool FlushAndClose() {
        const bool flushed = FlushFileBuffers(handle_) != 0;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return flushed && closed;
    }

    // The C runtime's rename() refuses to replace an existing file; this replaces it in one step.
    bool MoveOver(const std::wstring& target) {
        moved_ = MoveFileExW(name_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        return moved_;
    }

private:
    std::wstring name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool created_ = false;
    bool moved_ = false;
};

// Only a file on disk, or nothing yet, is replaced: never a folder, a pipe or a device.
bool IsReplaceable(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    const HANDLE file = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return onDisk;
}

// The process id in ".<name>.<pid>.<n>.tmp", or 0 when `entry` is no temporary file of `name`.
DWORD TemporaryFileOwner(std::wstring_view entry, std::wstring_view name) {
    const std::wstring prefix = L"." + std::wstring(name) + L".";
    if (entry.size() <= prefix.size() + 4 || entry.substr(0, prefix.size()) != prefix ||
        entry.substr(entry.size() - 4) != L".tmp")
        return 0;
    const std::wstring_view rest = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    const std::size_t dot = rest.find(L'.');
    if (dot == 0 || dot == std::wstring_view::npos || dot + 1 == rest.size() || dot > 10) return 0;
    unsigned long long pid = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i == dot) continue;
        if (rest[i] < L'0' || rest[i] > L'9') return 0;
        if (i < dot) pid = pid * 10 + unsigned(rest[i] - L'0');
    }
    return pid <= 0xFFFFFFFF ? DWORD(pid) : 0;
}

}  // namespace

void RemoveStaleTemporaryFiles(const std::string& path) {
    const std::wstring target = Widen(path);
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = target.substr(0, slash + 1), name = target.substr(slash + 1);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"." + name + L".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD owner = TemporaryFileOwner(found.cFileName, name);
        if (owner == 0 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // No such process: opening it fails with ERROR_INVALID_PARAMETER (others are not ours to judge).
        if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, owner)) {
            CloseHandle(process);
            continue;
        }
        if (GetLastError() == ERROR_INVALID_PARAMETER) DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void WriteFileAtomically(const std::string& path, std::string_view content) {
    const std::wstring target = Widen(path);
    if (!IsReplaceable(target)) throw WriteError(path);
    TemporaryFile temporary(target);
    if (!temporary.IsOpen() || !temporary.WriteAll(content) || !temporary.FlushAndClose() || !temporary.MoveOver(target))
        throw WriteError(path);
}

}  // namespace settings
