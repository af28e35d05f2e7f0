#pragma once

// One press of a mouse button on the figure, from the button going down to it coming up.
// The form arms it (the window is to follow the pointer); the first movement decides how:
// the left button hands the move to the system's own move loop, the others are followed
// here step by step, as is the left one where that loop cannot take over. A release without
// movement is a click, and a right click opens the menu. Points are screen pixels.
class DragGesture {
public:
    enum class Button { None, Left, Middle, Right };
    struct Point {
        int x = 0, y = 0;
        friend bool operator==(Point, Point) = default;
    };
    enum class Step {
        None,          // nothing to do: not armed, no travel yet, or the system's loop has it
        SystemMove,    // the first travel of the left button: start the system's move loop
        FollowByHand,  // put the window at WindowAt(pointer)
    };

    // A press starts a new gesture, not yet armed.
    void Press(Button button, Point pointer, Point window);
    void Arm() { armed_ = pressed_ != Button::None; }
    // The pointer is at `pointer` with the pressed button held.
    Step Move(Point pointer);
    // The system's loop did not start: follow the pointer here from the press on.
    void FollowByHand() { byHand_ = moved_ = true; }
    // The system's loop let go with the button still held: follow from here, with the window
    // at `window` under the pointer at `pointer`.
    void FollowByHandFrom(Point pointer, Point window);
    // Where the window goes for the pointer at `pointer`: it keeps its place under it.
    Point WindowAt(Point pointer) const;
    // The pressed button came up (others are ignored): true for a plain right click.
    bool Release(Button button);
    void Cancel() { *this = {}; }  // the button came up unseen

    Button Pressed() const { return pressed_; }
    Point PressedAt() const { return pressPointer_; }
    bool Following() const { return pressed_ != Button::None && (armed_ || byHand_); }
    bool ByHand() const { return byHand_; }

private:
    Button pressed_ = Button::None;
    bool armed_ = false, byHand_ = false, moved_ = false;
    Point pressPointer_, pressWindow_;
};
