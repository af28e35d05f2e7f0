#include "platform/wayland/WaylandPlatform.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <glib-unix.h>
#include <linux/input-event-codes.h>

#include "platform/wayland/FileChooser.h"
#include "platform/wayland/PopupMenu.h"
#include "platform/xdg/AutostartEntry.h"
#include "platform/xdg/CloseSignals.h"
#include "platform/xdg/DesktopOpen.h"
#include "platform/xdg/ExecutablePath.h"
#include "platform/xdg/FileUrl.h"
#include "platform/xdg/Process.h"
#include "window/Unit1.h"

namespace wayland {

namespace {

// As the usual desktop defaults: a second press this soon and this near is a double-click.
constexpr std::uint32_t kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 5;

DragGesture::Button GestureButton(std::uint32_t button) {
    switch (button) {
        case BTN_LEFT: return DragGesture::Button::Left;
        case BTN_MIDDLE: return DragGesture::Button::Middle;
        case BTN_RIGHT: return DragGesture::Button::Right;
        default: return DragGesture::Button::None;
    }
}

const Output& FirstOutput(const Connection& connection) {
    if (connection.Outputs().empty()) throw std::runtime_error("the compositor has no output");
    return *connection.Outputs().front();
}

}  // namespace

WaylandPlatform::WaylandPlatform(Connection& connection)
    : connection_(connection), surface_(std::make_unique<FigureSurface>(connection, FirstOutput(connection), true)) {
    surface_->SetHandlers({[this] { SurfaceClosed(); }, [this] { FrameShown(); }, [this] { ScaleChanged(); }});
    seat_ = std::make_unique<Seat>(connection.BindSeat(), connection.RelativePointer(), *this);
    connection_.SetHandlers({[this] { ConnectionLost(); }, [this](const Output& o) { OutputChanged(o); },
                             [this](const Output& o) { OutputRemoved(o); }});
}

WaylandPlatform::~WaylandPlatform() {
    if (timer_) g_source_remove(timer_);
    if (signalWatch_) g_source_remove(signalWatch_);
    if (menuDone_) g_source_remove(menuDone_);
    if (closeCheck_) wl_callback_destroy(closeCheck_);
    connection_.SetHandlers({});
}

void WaylandPlatform::Attach(TFrm1& form, GMainLoop* loop) {
    form_ = &form;
    loop_ = loop;
    const int signals = xdg::CloseSignalDescriptor();
    if (signals >= 0) {
        signalWatch_ = g_unix_fd_add(
            signals, G_IO_IN,
            [](gint fd, GIOCondition, gpointer self) -> gboolean {
                xdg::TakeCloseSignal(fd);
                static_cast<WaylandPlatform*>(self)->Close();
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    ScheduleTicks();
}

void WaylandPlatform::Detach() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    form_ = nullptr;
}

void WaylandPlatform::SetBounds(int left, int top, int width, int height) { surface_->SetBounds(left, top, width, height); }

void WaylandPlatform::SetStayOnTop(bool stayOnTop) { surface_->SetOnTop(stayOnTop); }

void WaylandPlatform::SetOpacity(std::uint8_t alphaBlendValue) { surface_->SetOpacity(alphaBlendValue); }

void WaylandPlatform::SetImageVisible(bool visible) { surface_->SetVisible(visible); }

void WaylandPlatform::Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                              figure::FrameKey key) {
    surface_->Present(pixels, width, height, opaque, key);
}

void WaylandPlatform::StartTimer(int intervalMs) {
    if (timer_ && intervalMs != interval_) g_source_remove(std::exchange(timer_, 0));
    interval_ = intervalMs;
    if (form_) ScheduleTicks();
}

void WaylandPlatform::StopTimer() {
    interval_ = 0;
    paused_ = false;
    if (timer_) g_source_remove(std::exchange(timer_, 0));
}

void WaylandPlatform::ScheduleTicks() {
    if (timer_ || interval_ <= 0) return;
    timer_ = g_timeout_add(
        guint(interval_),
        [](gpointer self) -> gboolean {
            static_cast<WaylandPlatform*>(self)->Tick();
            return static_cast<WaylandPlatform*>(self)->timer_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        this);
}

// A frame still unshown when the next one is due means nobody sees the figure now (its
// output is hidden, off or gone): the ticks stop until the compositor shows that frame.
void WaylandPlatform::Tick() {
    if (!form_) return;
    if (surface_->WaitingForShow()) {
        paused_ = true;
        timer_ = 0;  // the timeout's callback returns G_SOURCE_REMOVE
        return;
    }
    form_->Tmr1Timer();
}

// The first frame shown is the figure's activation (a layer surface gets no other): the
// compositor has placed it on its output and told its scale by then, KWin a fractional one
// only after the first frame was committed.
void WaylandPlatform::FrameShown() {
    if (!activated_ && form_) {
        activated_ = true;
        form_->FormActivate();
    }
    if (!paused_ || !form_ || interval_ <= 0) return;
    paused_ = false;
    form_->Tmr1Timer();  // the animation goes on from where it stopped
    ScheduleTicks();
}

void WaylandPlatform::Close() {
    if (closing_) return;
    closing_ = true;
    if (menu_) menu_.reset();
    if (form_) form_->FormCloseQuery();  // always lets the close go ahead
    EndLoop();
}

void WaylandPlatform::ConnectionLost() {
    if (closing_) return;
    closing_ = true;
    if (form_) form_->FormCloseQuery();
    EndLoop();
}

void WaylandPlatform::EndLoop() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    if (loop_) g_main_loop_quit(loop_);
}

// The compositor closes a layer surface for good when its output goes away, and may close
// one for reasons of its own. sway sends the output's removal first: the figure has moved by
// then, and the close of the surface it left is never dispatched. Where the close comes
// first, the removal is on its way and arrives before the answer to a sync: a figure that
// has moved by then lives on; otherwise the program ends, saving, as on Exit.
void WaylandPlatform::SurfaceClosed() {
    if (closing_ || closeCheck_) return;
    movesAtClose_ = moves_;
    static const wl_callback_listener listener = {[](void* self, wl_callback* callback, std::uint32_t) {
        wl_callback_destroy(callback);
        auto* platform = static_cast<WaylandPlatform*>(self);
        platform->closeCheck_ = nullptr;
        if (platform->moves_ == platform->movesAtClose_) platform->Close();
    }};
    closeCheck_ = wl_display_sync(connection_.Display());
    wl_callback_add_listener(closeCheck_, &listener, this);
}

// The figure's output went away: it moves to the first that remains, at the same offsets,
// and the form pulls it onto that output. With none left it ends, saving, as on Exit.
void WaylandPlatform::OutputRemoved(const Output& removed) {
    if (&removed != &surface_->OnOutput()) return;
    if (connection_.Outputs().empty()) {
        Close();
        return;
    }
    menu_.reset();
    drag_.Cancel();
    if (pointerSurface_ == surface_->Surface()) pointerSurface_ = nullptr;
    surface_->MoveToOutput(*connection_.Outputs().front());
    ++moves_;
    if (form_) form_->MonitorsChanged();
}

void WaylandPlatform::OutputChanged(const Output& output) {
    if (&output != &surface_->OnOutput()) return;
    surface_->SetOutputScale(output.scale);
    if (form_) form_->MonitorsChanged();
}

void WaylandPlatform::ScaleChanged() {
    if (form_) form_->MonitorsChanged();
}

std::vector<Platform::Monitor> WaylandPlatform::Monitors() const {
    const Output& output = surface_->OnOutput();
    return {{0, 0, output.width > 0 ? output.width : 1920, output.height > 0 ? output.height : 1080,
             surface_->Ratio()}};
}

std::string WaylandPlatform::ExecutablePath() const { return xdg::OwnExecutablePath(); }

char WaylandPlatform::DecimalSeparator() const { return xdg::DecimalSeparator(); }

void WaylandPlatform::OpenUrl(const std::string& url) { xdg::OpenWithDesktop(url); }

void WaylandPlatform::OpenPath(const std::string& absolutePath) { xdg::OpenWithDesktop(xdg::FileUrl(absolutePath)); }

// While a dialog is open the main loop goes on (the figure animates), but the figure takes no
// clicks: one dialog at a time, as with a modal dialog.
std::optional<std::string> WaylandPlatform::ChooseFile(const std::string& filterCaption) {
    dialogOpen_ = true;
    auto chosen = wayland::ChooseFile(filterCaption);
    dialogOpen_ = false;
    return chosen;
}

std::optional<std::string> WaylandPlatform::ChooseFolder(const std::string& caption) {
    dialogOpen_ = true;
    auto chosen = wayland::ChooseFolder(caption);
    dialogOpen_ = false;
    return chosen;
}

void WaylandPlatform::TrimWorkingSet() { xdg::TrimHeap(); }

void WaylandPlatform::WriteAutostartEntry(const std::string& executablePath) { xdg::WriteAutostartEntry(executablePath); }

void WaylandPlatform::RemoveAutostartEntry(const std::string& executablePath) { xdg::RemoveAutostartEntry(executablePath); }

// Pointer: on the figure it drives the drag gesture; on the menu it goes to the menu.
void WaylandPlatform::PointerEnter(wl_surface* surface, std::uint32_t, double x, double y) {
    pointerSurface_ = surface;
    pointerX_ = x;
    pointerY_ = y;
    pointerOrigin_ = {surface_->EventOriginX(), surface_->EventOriginY()};
    if (menu_) menu_->PointerMotion(surface, x, y);
}

void WaylandPlatform::PointerLeave(wl_surface* surface) {
    if (menu_) menu_->PointerLeave(surface);
    if (pointerSurface_ == surface) pointerSurface_ = nullptr;
}

DragGesture::Point WaylandPlatform::Local() const {
    const double ratio = surface_->Ratio();
    return {int(std::lround(pointerX_ * ratio)), int(std::lround(pointerY_ * ratio))};
}

DragGesture::Point WaylandPlatform::PointerOnScreen() const {
    const DragGesture::Point local = Local();
    if (drag_.Pressed() != DragGesture::Button::None && grabOrigin_ != GrabOrigin::Current)
        return {originAtPress_.x + local.x, originAtPress_.y + local.y};
    return {pointerOrigin_.x + local.x, pointerOrigin_.y + local.y};
}

void WaylandPlatform::LearnGrabOrigin() {
    if (grabOrigin_ != GrabOrigin::Unknown) return;
    const DragGesture::Point local = Local();
    const double ratio = surface_->Ratio();
    GrabMotion motion{pointerOrigin_.x - originAtPress_.x, pointerOrigin_.y - originAtPress_.y,
                      local.x - localAtPress_.x, local.y - localAtPress_.y, std::nullopt, ratio};
    if (travelled_) motion.travel = GrabMotion::Travel{travelX_ * ratio, travelY_ * ratio};
    grabOrigin_ = TellGrabOrigin(motion);
}

void WaylandPlatform::PointerMotion(double x, double y) {
    pointerX_ = x;
    pointerY_ = y;
    pointerOrigin_ = {surface_->EventOriginX(), surface_->EventOriginY()};
    if (seat_->Frames()) {
        motionPending_ = true;  // its relative motion may come after it
        return;
    }
    FollowMotion();
}

void WaylandPlatform::PointerRelativeMotion(double dx, double dy) {
    if (drag_.Pressed() == DragGesture::Button::None) return;
    travelX_ += dx;
    travelY_ += dy;
    travelled_ = true;
}

void WaylandPlatform::PointerFrame() {
    if (std::exchange(motionPending_, false)) FollowMotion();
}

void WaylandPlatform::FollowMotion() {
    if (menu_ && pointerSurface_ != surface_->Surface()) {
        menu_->PointerMotion(pointerSurface_, pointerX_, pointerY_);
        return;
    }
    if (pointerSurface_ != surface_->Surface() || !drag_.Following()) return;
    LearnGrabOrigin();
    switch (drag_.Move(PointerOnScreen())) {
        case DragGesture::Step::None: return;
        case DragGesture::Step::SystemMove: drag_.FollowByHand(); break;  // a layer surface has no move of the compositor's
        case DragGesture::Step::FollowByHand: break;
    }
    FollowPointer();
}

void WaylandPlatform::FollowPointer() {
    const DragGesture::Point window = drag_.WindowAt(PointerOnScreen());
    if (form_) form_->FormDragged(window.x, window.y);
}

void WaylandPlatform::PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed) {
    PointerFrame();  // a motion of the same frame came first
    lastButtonSerial_ = serial;
    if (menu_ && pointerSurface_ != surface_->Surface()) {
        menu_->PointerButton(pointerSurface_, pressed);
        return;
    }
    if (!form_ || pointerSurface_ != surface_->Surface() || dialogOpen_) return;
    const DragGesture::Button which = GestureButton(button);
    if (which == DragGesture::Button::None) return;
    const DragGesture::Point pointer = PointerOnScreen();
    if (pressed) {
        const bool doubleClick = which == DragGesture::Button::Left && haveLeftPress_ && time - lastLeftPress_ <= kDoubleClickMs &&
                                 std::abs(pointer.x - lastLeftAt_.x) <= kDoubleClickDistance &&
                                 std::abs(pointer.y - lastLeftAt_.y) <= kDoubleClickDistance;
        haveLeftPress_ = which == DragGesture::Button::Left && !doubleClick;
        lastLeftPress_ = time;
        lastLeftAt_ = pointer;
        originAtPress_ = {surface_->EventOriginX(), surface_->EventOriginY()};
        localAtPress_ = Local();
        travelX_ = travelY_ = 0;
        drag_.Press(which, pointer, {form_->Left(), form_->Top()});
        form_->Scr1MouseDown();
        if (doubleClick) form_->Scr1DblClick();
        return;
    }
    if (which != drag_.Pressed()) return;
    if (drag_.ByHand()) FollowPointer();
    if (drag_.Release(which)) OpenMenu();
}

void WaylandPlatform::KeyPressed(std::uint32_t keysym) {
    if (menu_) menu_->Key(keysym);
}

void WaylandPlatform::OpenMenu() {
    if (!form_) return;
    menu_.reset();
    menu_ = std::make_unique<PopupMenu>(connection_, *surface_, form_->Marks(), int(pointerX_), int(pointerY_),
                                        lastButtonSerial_, [this](std::optional<MenuItemId> item) { MenuChosen(item); });
}

// Called by the menu as it closes: the menu goes and its command runs once the loop is back
// here, not inside the menu's own event handling (a command may run a dialog's loop).
void WaylandPlatform::MenuChosen(std::optional<MenuItemId> item) {
    chosen_ = item;
    if (menuDone_) return;
    menuDone_ = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* self = static_cast<WaylandPlatform*>(data);
            self->menuDone_ = 0;
            self->menu_.reset();
            if (const auto item = std::exchange(self->chosen_, std::nullopt); item && self->form_) self->form_->MenuClick(*item);
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace wayland
