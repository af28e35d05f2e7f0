#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QWindow>

// The few X11 requests Qt has no API for. Every call does nothing off X11.
namespace x11 {

bool Available();
// Marks the window as kept out of the taskbar and the pager (window switcher): before the
// first map by the property, afterwards by asking the window manager.
void SkipTaskbarAndPager(QWindow* window, bool mapped);
// Puts the window on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF and the sticky state):
// before the first map by the properties, afterwards by asking the window manager.
void ShowOnEveryDesktop(QWindow* window, bool mapped);
// Writes _NET_WM_WINDOW_OPACITY = alpha x 0x01010101, also for 255 (Qt drops it at 1.0).
void SetOpacity(QWindow* window, unsigned char alpha);
// Hands a left-button drag to the window manager's own move loop, which follows the
// pointer from `rootPos` until the button is released. False when no window manager offers
// one, or off X11. (Other buttons are not handed over: some window managers then keep
// moving after the release.)
bool StartWindowManagerMove(QWindow* window, QPoint rootPos);
// Asks for the window at `root` (root window pixels): the window manager, if any, decides.
// The size hints go with it, without the resize steps Qt asks for at a fractional scale
// (they would round the size to an even number of pixels). A size that is no window size
// (see x11::ToWindowBox) is never sent.
void Configure(QWindow* window, QRect root);
// Where the window's top-left corner is on the root window, asked of the X server.
std::optional<QPoint> RootPosition(QWindow* window);
// Where the pointer is on the root window.
std::optional<QPoint> PointerPosition();
// Whether the window itself is unmapped, as the X server has it. A window the window manager keeps
// out of sight (its frame unmapped: another workspace, "show desktop", a frame still being mapped)
// is mapped all the same.
bool Unmapped(QWindow* window);
// Asks again for the window to be mapped (the window manager decides, as for the first time).
void MapAgain(QWindow* window);
// The active monitors as RandR has them, in root window pixels, the primary one first (Qt
// 6.4 does not report every move of a monitor). Empty off X11 or without RandR 1.5.
std::vector<QRect> Monitors();
// Whether an X event tells of a change of the screen's monitors (RandR).
bool MonitorsChangedEvent(const QByteArray& eventType, const void* message);
// The screen's _NET_WM_CM_Sn selection: a compositing manager owns it while it runs.
std::uint32_t CompositorSelection();

// Whether an X event tells that the window's _NET_WM_STATE has changed.
bool WindowStateChangedEvent(const QByteArray& eventType, const void* message);
// Takes the window's "demands attention" state off, if a window manager has set it: the figure
// never asks for attention, yet kwin marks every window that it does not focus on map.
void DropAttentionState(QWindow* window);

// For an X FocusIn event (else nullopt): whether it only gives the focus back after a grab
// ended (a window manager's move loop, a menu), rather than the user coming to the window.
std::optional<bool> FocusBackAfterGrab(const QByteArray& eventType, const void* message);

}  // namespace x11
