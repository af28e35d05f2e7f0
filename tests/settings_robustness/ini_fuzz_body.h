#pragma once
// One fuzz input run through the INI reader and editor, checking what must hold for
// any bytes: no crash, a write reads back, and the other keys read as before.
#include <cstddef>
#include <cstdint>

namespace settings_fuzz {
void ExerciseIniText(const std::uint8_t* data, std::size_t size);
}
