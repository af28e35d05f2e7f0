// libFuzzer entry point over the INI reader and editor.
#include "ini_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    settings_fuzz::ExerciseIniText(data, size);
    return 0;
}
