#include "WaveFile.h"

#include <cstdint>
#include <cstring>

namespace assets {
namespace {

std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
int Le16(const unsigned char* p) { return p[0] | p[1] << 8; }

}  // namespace

PcmSound ParseWave(std::span<const unsigned char> file) {
    PcmSound sound;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return sound;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = Le32(file.data() + at + 4);
        if (size > file.size() - at - 8) break;  // a chunk running past the end
        const unsigned char* body = file.data() + at + 8;
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && size >= 16) {
            sound.channels = Le16(body + 2);
            sound.sampleRate = int(Le32(body + 4));
            sound.bitsPerSample = Le16(body + 14);
        } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
            sound.samples = file.subspan(at + 8, size);
        }
        at += 8 + std::size_t(size) + (size & 1);  // chunks are padded to an even length
    }
    return sound;
}

}  // namespace assets
