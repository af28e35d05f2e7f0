// Renders what the figure shows: all 16 cells composed by the figure core at one scale,
// the plain sequence (two rows of 8) above the mirrored one, on a desktop-like background
// where the frames are see-through. Saved as one PNG.
//
//   render_frames OUT.png [--scale S] [--background RRGGBB]
//
// S is a factor of the cell size, 0 < S <= 2 (the window's largest size); default 1.
// Without --background the desktop is a soft blue-grey gradient.
#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "EmbeddedAssets.h"
#include "figure/Animation.h"

namespace {

struct Options {
    std::string out;
    double scale = 1.0;
    std::optional<QRgb> background;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            options.scale = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options.scale > 0.0 && options.scale <= 2.0)) return std::nullopt;
        } else if (arg == "--background" && i + 1 < argc) {
            const QColor colour(QString("#") + argv[++i]);
            if (!colour.isValid()) return std::nullopt;
            options.background = colour.rgb();
        } else if (options.out.empty() && !arg.starts_with("--")) {
            options.out = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.out.empty()) return std::nullopt;
    return options;
}

QRgb Mix(QRgb a, QRgb b, double t) {
    const auto channel = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

// Light at the top, darker at the bottom, as many desktop wallpapers are.
QImage Desktop(int width, int height, std::optional<QRgb> flat) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb top = qRgb(0xA7, 0xB6, 0xC6), bottom = qRgb(0x68, 0x7A, 0x8E);
    for (int y = 0; y < height; ++y) {
        const QRgb colour = flat ? *flat : Mix(top, bottom, height > 1 ? double(y) / (height - 1) : 0.0);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = colour;
    }
    return image;
}

// Draws the frame's opaque pixels; white is see-through and leaves the desktop showing.
void Place(const figure::ComposedFrame& frame, int left, int top, QImage& image) {
    for (const figure::Span& span : frame.opaque) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(top + span.y));
        const std::uint32_t* pixels = frame.picture.Row(span.y);
        for (int x = span.x0; x < span.x1; ++x) row[left + x] = pixels[x];  // both 0xFFRRGGBB
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: render_frames OUT.png [--scale S (0 < S <= 2, default 1)] [--background RRGGBB]\n");
        return 2;
    }

    figure::Animation animation(figure::DecodeSheetBmp(assets::SpriteSheet()));
    const figure::FrameSize cell = animation.DeriveFrameSize();
    animation.BuildMask();
    const int width = figure::RoundToEven(cell.FrameWidth * options->scale);
    const int height = figure::RoundToEven(cell.FrameHeight * options->scale);

    QImage image = Desktop(width * figure::kSheetColumns, height * 2 * figure::kSheetRows, options->background);
    for (int block = 0; block < 2; ++block) {  // plain, then mirrored
        for (int i = 0; i < figure::kFrameCount; ++i) {
            const figure::ComposedFrame& frame = animation.DrawNextFrame(block == 1, width, height);
            const int column = i % figure::kSheetColumns, row = block * figure::kSheetRows + i / figure::kSheetColumns;
            Place(frame, column * width, row * height, image);
        }
    }
    if (!image.save(QString::fromStdString(options->out), "PNG")) {
        std::fprintf(stderr, "render_frames: cannot write %s\n", options->out.c_str());
        return 1;
    }
    return 0;
}
