// Prints the memory of a running process as Windows counts it (working set, its peak, and the
// private bytes), found by its executable's name: working_set.exe figurine.exe
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: %ls EXE_NAME\n", argv[0]);
        return 2;
    }
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, argv[1]) != 0) continue;
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        PROCESS_MEMORY_COUNTERS_EX counters{};
        if (process && GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
            std::printf("pid=%lu working_set_mib=%.1f peak_working_set_mib=%.1f private_mib=%.1f\n",
                        entry.th32ProcessID, counters.WorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0,
                        counters.PrivateUsage / 1048576.0);
            ++found;
        }
        if (process) CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found ? 0 : 1;
}
