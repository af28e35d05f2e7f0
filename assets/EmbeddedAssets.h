#pragma once
// Assets compiled into the program (see assets/CMakeLists.txt).
#include <span>

namespace assets {
std::span<const unsigned char> SpriteSheet();  // figure.bmp: 8-bit palette BMP, 8 x 2 cells on black
std::span<const unsigned char> ClickSound();   // click.wav: PCM stereo 44100 Hz 16-bit
}
