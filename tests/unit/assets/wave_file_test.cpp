#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "EmbeddedAssets.h"
#include "WaveFile.h"

namespace {

TEST(WaveFile, TheShippedClickIsStereo16Bit44100HzWith11296Bytes) {
    const assets::PcmSound click = assets::ParseWave(assets::ClickSound());
    EXPECT_EQ(click.channels, 2);
    EXPECT_EQ(click.sampleRate, 44100);
    EXPECT_EQ(click.bitsPerSample, 16);
    EXPECT_EQ(click.samples.size(), 11296u);
    EXPECT_EQ(click.samples.data(), assets::ClickSound().data() + 44);
}

std::vector<unsigned char> Wave(const std::vector<unsigned char>& chunks) {
    // Copied into a vector of the final size: GCC 12 warns falsely about growing one by insert.
    const unsigned char header[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    std::vector<unsigned char> file(sizeof header + chunks.size());
    std::copy(std::begin(header), std::end(header), file.begin());
    std::copy(chunks.begin(), chunks.end(), file.begin() + sizeof header);
    return file;
}

TEST(WaveFile, SkipsOddChunksAndGivesNoSamplesForAWrongOrTruncatedFile) {
    const std::vector<unsigned char> oddChunkThenData =
        Wave({'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0, 'd', 'a', 't', 'a', 2, 0, 0, 0, 7, 8});
    const assets::PcmSound padded = assets::ParseWave(oddChunkThenData);
    ASSERT_EQ(padded.samples.size(), 2u);
    EXPECT_EQ(padded.samples[0], 7);

    const std::vector<unsigned char> cases[] = {
        Wave({'d', 'a', 't', 'a', 9, 0, 0, 0, 1, 2}),                        // data runs past the end
        Wave({'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 1}),               // a size that would wrap
        {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},                // not a RIFF file
        {},
    };
    for (const auto& file : cases) EXPECT_TRUE(assets::ParseWave(file).samples.empty()) << file.size() << " bytes";
}

}  // namespace
