// What one frame of the figure costs at each window size of the View menu:
//   Tick/cached    a tick once all 16 frames are composed (the steady state), as the form
//                  runs it: the frame goes to the screen, the back buffer shares its pixels
//   Tick/cached+buffer  the same with the back buffer read every tick, so its copy is made
//   Frame/uncached composing one cell from scratch, composer included (its first showing)
//   Floor/memcpy   copying w*h pixels, the least a tick can cost
//   Floor/memcpy-from-16  the same from 16 frames in turn, as ticks read them: the source
//                  is no longer hot in the first-level cache, which small sizes feel
//   Qt/scaled      QImage::scaled(Smooth) of the same cell, the toolkit's way of stretching
//   Qt/scaled+mask the same followed by turning the cut-out pixels white
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "EmbeddedAssets.h"
#include "figure/Animation.h"
#include "figure/Composer.h"

#if FIGURINE_BENCH_WITH_QT
#include <QImage>
#endif

namespace {

struct WindowSize {
    int w, h;
};
constexpr WindowSize kSizes[] = {{316, 748}, {237, 561}, {158, 374}, {79, 187}, {40, 94}};
constexpr figure::FrameSize kCell{158, 374};
constexpr int kCellLeft = 5 * 158, kCellTop = 0;  // cell 5: a typical pose

const figure::Sheet& ShippedSheet() {
    static const figure::Sheet sheet = figure::DecodeSheetBmp(assets::SpriteSheet());
    return sheet;
}

const figure::Mask& ShippedMask() {
    static const figure::Mask mask(ShippedSheet());
    return mask;
}

void RunCachedTicks(benchmark::State& state, WindowSize size, bool readBuffer) {
    figure::Animation animation(ShippedSheet());
    animation.DeriveFrameSize();
    animation.BuildMask();
    for (int i = 0; i < figure::kFrameCount; ++i) animation.DrawNextFrame(false, size.w, size.h);
    for (auto _ : state) {
        const figure::ComposedFrame& frame = animation.DrawNextFrame(false, size.w, size.h);
        benchmark::DoNotOptimize(frame.picture.pixels.data());
        if (readBuffer) benchmark::DoNotOptimize(animation.Buf1().pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["cacheMiB"] = double(animation.Cache().Bytes()) / (1 << 20);
}

void CachedTick(benchmark::State& state, WindowSize size) { RunCachedTicks(state, size, false); }
void CachedTickReadingBuffer(benchmark::State& state, WindowSize size) { RunCachedTicks(state, size, true); }

void UncachedFrame(benchmark::State& state, WindowSize size) {
    const figure::Sheet& sheet = ShippedSheet();
    const figure::Mask& mask = ShippedMask();
    for (auto _ : state) {
        const figure::CellComposer composer(kCell, size.w, size.h, 2 * kCell.FrameWidth, 2 * kCell.FrameHeight, false);
        figure::ComposedFrame frame = composer.Compose(sheet, mask, kCellLeft, kCellTop);
        benchmark::DoNotOptimize(frame.picture.pixels.data());
        benchmark::DoNotOptimize(frame.opaque.data());
        benchmark::ClobberMemory();
    }
}

void MemcpyFloor(benchmark::State& state, WindowSize size) {
    const std::size_t bytes = std::size_t(size.w) * std::size_t(size.h) * sizeof(std::uint32_t);
    std::vector<std::uint32_t> from(bytes / sizeof(std::uint32_t), 0xFF336699u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void MemcpyFromSixteen(benchmark::State& state, WindowSize size) {
    const std::size_t pixels = std::size_t(size.w) * std::size_t(size.h);
    std::vector<std::vector<std::uint32_t>> frames(figure::kFrameCount, std::vector<std::uint32_t>(pixels, 0xFF336699u));
    std::vector<std::uint32_t> to(pixels);
    std::size_t next = 0;
    for (auto _ : state) {
        std::memcpy(to.data(), frames[next].data(), pixels * sizeof(std::uint32_t));
        next = (next + 1) % frames.size();
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

#if FIGURINE_BENCH_WITH_QT
// The cell as the toolkit would hold it: 32-bit pixels, black background included.
QImage CellImage() {
    const figure::Sheet& sheet = ShippedSheet();
    QImage image(kCell.FrameWidth, kCell.FrameHeight, QImage::Format_RGB32);
    for (int y = 0; y < kCell.FrameHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kCell.FrameWidth; ++x) row[x] = sheet.At(kCellLeft + x, kCellTop + y);
    }
    return image;
}

// Note: at the cell's own size scaled() returns a shallow copy, so that case costs nothing.
void QtScaled(benchmark::State& state, WindowSize size) {
    const QImage cell = CellImage();
    for (auto _ : state) {
        QImage scaled = cell.scaled(size.w, size.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
        benchmark::ClobberMemory();
    }
}

// scaled() then the nearest-rule mask OR; bits() detaches, so 100% pays for its copy too.
void QtScaledThenMask(benchmark::State& state, WindowSize size) {
    const QImage cell = CellImage();
    const figure::Mask& mask = ShippedMask();
    std::vector<int> columns(std::size_t(size.w)), rows(std::size_t(size.h));
    for (int x = 0; x < size.w; ++x) columns[std::size_t(x)] = kCellLeft + (2 * x + 1) * kCell.FrameWidth / (2 * size.w);
    for (int y = 0; y < size.h; ++y) rows[std::size_t(y)] = kCellTop + (2 * y + 1) * kCell.FrameHeight / (2 * size.h);
    for (auto _ : state) {
        QImage scaled = cell.scaled(size.w, size.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < size.h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(scaled.scanLine(y));
            for (int x = 0; x < size.w; ++x)
                if (mask.Cut(columns[std::size_t(x)], rows[std::size_t(y)])) row[x] = figure::kWhite;
        }
        benchmark::DoNotOptimize(scaled.constBits());
        benchmark::ClobberMemory();
    }
}
#endif

template <class Case>
void RegisterPerSize(const char* name, Case run) {
    for (const WindowSize size : kSizes) {
        const std::string label = std::string(name) + "/" + std::to_string(size.w) + "x" + std::to_string(size.h);
        benchmark::RegisterBenchmark(label.c_str(), run, size)->Unit(benchmark::kMicrosecond);
    }
}

const bool kRegistered = [] {
    RegisterPerSize("Tick/cached", CachedTick);
    RegisterPerSize("Tick/cached+buffer", CachedTickReadingBuffer);
    RegisterPerSize("Floor/memcpy", MemcpyFloor);
    RegisterPerSize("Floor/memcpy-from-16", MemcpyFromSixteen);
    RegisterPerSize("Frame/uncached", UncachedFrame);
#if FIGURINE_BENCH_WITH_QT
    RegisterPerSize("Qt/scaled", QtScaled);
    RegisterPerSize("Qt/scaled+mask", QtScaledThenMask);
#endif
    return true;
}();

}  // namespace
