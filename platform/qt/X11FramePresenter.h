#pragma once
#include <array>
#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QWindow>

#include "figure/Bitmap.h"
#include "figure/FrameCache.h"

struct xcb_connection_t;

// Draws frames into the figure's X window from pixmaps kept in the X server. A frame is
// uploaded once, the first time it is shown; every later showing of it is a server-side
// copy, so a tick sends a few bytes instead of the whole picture. Pixmaps of an older
// frame generation are freed as soon as a new generation arrives.
class X11FramePresenter : public QAbstractNativeEventFilter {
public:
    X11FramePresenter() = default;
    ~X11FramePresenter();
    X11FramePresenter(const X11FramePresenter&) = delete;
    X11FramePresenter& operator=(const X11FramePresenter&) = delete;

    // Binds to the window; false off X11 (then nothing here is used).
    bool Attach(QWindow* window);
    bool Attached() const { return connection_ != nullptr; }
    // Makes the frame the current one; it is drawn at once while the presenter is visible.
    void Show(figure::FrameKey key, const figure::Bitmap& pixels, int width, int height);
    void SetVisible(bool visible);  // hidden, the window shows nothing: it is all see-through
    void Redraw();                  // after an expose: the current frame again, or nothing

    // Answers the window's exposures itself (a new shape exposes parts of the window at
    // every frame), so they never go through Qt's painting.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void DropPixmaps();
    void Upload(std::uint32_t pixmap, const figure::Bitmap& pixels, int width, int height);
    void ClearOutside(int width, int height);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0, gc_ = 0, clearGc_ = 0;
    std::uint8_t depth_ = 0;
    std::uint64_t generation_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::array<std::uint32_t, 16> pixmaps_{};
    bool drawn_ = false;  // exposures before the first drawing are Qt's: it learns the window is visible
    int current_ = -1;  // cell of the current frame, -1 for none
    bool visible_ = true;
};
