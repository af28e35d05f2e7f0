#pragma once
#include <span>

namespace assets {

// The sound in a RIFF/WAVE file: the format of its "fmt " chunk and the bytes of its
// "data" chunk. A file without a whole data chunk gives no samples.
struct PcmSound {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::span<const unsigned char> samples;
};

PcmSound ParseWave(std::span<const unsigned char> file);

}  // namespace assets
