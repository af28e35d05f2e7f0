// libFuzzer entry point over the settings file layer.
#include "file_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    settings_fuzz::ExerciseFileLayer(data, size);
    return 0;
}
