#include "window/DragGesture.h"

void DragGesture::Press(Button button, Point pointer, Point window) {
    *this = {};
    pressed_ = button;
    pressPointer_ = pointer;
    pressWindow_ = window;
}

DragGesture::Step DragGesture::Move(Point pointer) {
    if (!Following()) return Step::None;
    if (byHand_) return Step::FollowByHand;  // back at the start too: the window goes back with it
    if (pointer == pressPointer_) return Step::None;
    moved_ = true;
    if (pressed_ == Button::Left) {
        armed_ = false;  // the system's loop has it from here
        return Step::SystemMove;
    }
    // The system's loop would swallow the right button's release, and with it the menu.
    byHand_ = true;
    return Step::FollowByHand;
}

void DragGesture::FollowByHandFrom(Point pointer, Point window) {
    pressPointer_ = pointer;
    pressWindow_ = window;
    FollowByHand();
}

DragGesture::Point DragGesture::WindowAt(Point pointer) const {
    return {pressWindow_.x + pointer.x - pressPointer_.x, pressWindow_.y + pointer.y - pressPointer_.y};
}

bool DragGesture::Release(Button button) {
    if (button == Button::None || button != pressed_) return false;
    const bool click = !moved_;
    *this = {};
    return click && button == Button::Right;
}
