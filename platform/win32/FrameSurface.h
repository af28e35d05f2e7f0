#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "figure/Bitmap.h"
#include "figure/Composer.h"

namespace win32 {

// Writes a frame into a top-down 32-bit surface of `width` x `height` pixels: the opaque
// runs' pixels, alpha 0 (nothing) everywhere else. Returns the smallest rectangle around the
// pixels that changed, empty when none did: only that part needs to go to the screen.
// `row` is scratch space, kept by the caller between frames.
RECT WriteFrame(std::uint32_t* surface, int width, int height, const figure::Bitmap& pixels,
                std::span<const figure::Span> opaque, std::vector<std::uint32_t>& row);

}  // namespace win32
