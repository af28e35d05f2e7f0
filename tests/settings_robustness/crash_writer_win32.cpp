// Writes generation after generation of the test file through the settings file's own write,
// until it is killed: crash_writer_win32.exe PATH FIRST_GENERATION. Once the first write has gone
// through it creates PATH.started, so the killer knows a write can be interrupted now.
#include <windows.h>

#include <string>

#include "settings/ProfileFile.h"
#include "settings/WideText.h"
#include "writer_generations.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const std::string path = settings::Narrow(argv[1]);
    settings::ProfileFile file(path);
    for (long generation = std::wcstol(argv[2], nullptr, 10);; ++generation) {
        try {
            file.Write("Data", "Value", Payload(generation));
        } catch (...) {
            return 3;
        }
        static bool announced = false;
        if (!announced) {
            announced = true;
            CloseHandle(CreateFileW((std::wstring(argv[1]) + L".started").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        }
    }
}
