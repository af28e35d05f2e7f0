// A writer process killed at random moments (TerminateProcess) must leave the settings file with
// either the content before its last write or after it: never torn, mixed or empty.
#include <windows.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "settings/AtomicFile.h"
#include "settings/WideText.h"
#include "writer_generations.h"

namespace {

std::wstring WriterBesideThisProgram() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).replace_filename(L"crash_writer_win32.exe").wstring();
}

TEST(CrashSafetyWin32, AWriterKilledAtRandomLeavesTheOldOrTheNewFile) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("settings-crash-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / L"figurine.ini").wstring();
    const std::wstring started = path + L".started";
    settings::WriteFileAtomically(settings::Narrow(path), FileFor(0));

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    constexpr int kKills = 60;
    int killedWithTemporaryFile = 0;
    long generation = 0, writes = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        std::wstring command = L"\"" + WriterBesideThisProgram() + L"\" \"" + path + L"\" " + std::to_wstring(generation + 1);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
            << "cannot start the writer";
        for (int waited = 0; GetFileAttributesW(started.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited) {
            DWORD code = STILL_ACTIVE;
            GetExitCodeProcess(child.hProcess, &code);
            ASSERT_EQ(code, STILL_ACTIVE) << "writer failed before its first write";
            ASSERT_LT(waited, 10000) << "writer never finished its first write";
            Sleep(1);
        }
        Sleep(std::uniform_int_distribution<DWORD>(0, 30)(random));
        TerminateProcess(child.hProcess, 9);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        DeleteFileW(started.c_str());

        const long now = GenerationOf(ReadWhole(settings::Narrow(path)));
        ASSERT_GT(now, generation) << "kill " << kill << " (seed " << seed << ") left a torn or stale file";
        writes += now - generation;
        generation = now;

        // A kill inside a write can leave its temporary file behind; it proves the moment hit.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().wstring() == path) continue;
            ++killedWithTemporaryFile;
            std::filesystem::remove(entry.path());
        }
    }
    std::cout << kKills << " kills, " << writes << " completed writes, " << killedWithTemporaryFile
              << " kills landed inside a write (seed " << seed << ")\n";
    std::filesystem::remove_all(folder);
}

}  // namespace
