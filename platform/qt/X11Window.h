#pragma once
#include <optional>
#include <span>

#include <QPoint>
#include <QWindow>

#include "figure/Composer.h"

// The few X11 requests Qt has no API for. Every call does nothing off X11.
namespace x11 {

bool Available();
// Marks the window as kept out of the taskbar and the pager (window switcher): before the
// first map by the property, afterwards by asking the window manager.
void SkipTaskbarAndPager(QWindow* window, bool mapped);
// Writes _NET_WM_WINDOW_OPACITY = alpha x 0x01010101, also for 255 (Qt drops it at 1.0).
void SetOpacity(QWindow* window, unsigned char alpha);
// Hands a drag to the window manager's own move loop, which follows the pointer from
// `rootPos` until `button` (1 left, 2 middle, 3 right) is released. False when no window
// manager offers one, or off X11.
bool StartWindowManagerMove(QWindow* window, QPoint rootPos, int button);
// Where the window's top-left corner really is on the root window, asked of the X server:
// Qt's own idea can lag behind a window manager that reparents the window.
std::optional<QPoint> RootPosition(QWindow* window);
// Whether the window is mapped and visible on the screen, as the X server has it.
bool Viewable(QWindow* window);
// Asks again for the window to be mapped (the window manager decides, as for the first time).
void MapAgain(QWindow* window);
// Whether a compositing manager owns the screen's _NET_WM_CM_Sn selection.
bool CompositorRunning();

enum class ShapeKind { Bounding, Input };
// Sets the window's shape of that kind to the given runs of pixels (an empty list: nothing).
void SetShape(QWindow* window, ShapeKind kind, std::span<const figure::Span> spans);
// Gives the window back its full rectangle for that kind of shape.
void ResetShape(QWindow* window, ShapeKind kind);

}  // namespace x11
