#pragma once

// How the X11 presenter cuts the figure out of its window, and what each frame does to the
// shapes: the presenter's modes and their transitions, with no X request in them.
//
//   Composited   a compositor shows white see-through by alpha; the pose is only the input shape
//   ExactPoses   window and frame both get the pose, every frame
//   Settling     exact poses for one loop of frames after a compositor's exit or a new frame of
//                the window manager's
//   Hull         the window keeps the union of all poses; only the frame gets the pose
//
// A compositor's arrival takes effect with the next frame (until it has redirected the windows
// an unshaped window would show its see-through pixels black); its exit at once. Without a
// compositor the window takes the hull once a frame generation is complete and the window
// manager's frame is exactly as large as the window, and leaves it as soon as that stops.
//
// Settling lasts a whole loop of new frames for two reasons: window managers copy the window's
// shape to their frame at moments of their own while they settle, and the hull may only be
// taken once every pose has been drawn: a window manager's copy of the hull shows the pixels
// beside the pose, and until each pose has been drawn on them they are the compositor's
// see-through black (or, in a new frame, nothing of ours).
class PresenterMode {
public:
    enum class Mode { Composited, ExactPoses, Settling, Hull };

    // The shape requests of one reshaping, in order. "Pose" is the frame's region (empty while
    // the figure is hidden), "shared" what it has in common with the bounding shape set before.
    enum class Step {
        InputShape,   // input shape: the pose
        ExactFresh,   // window, then frame: the pose (no shape of ours is set yet)
        ExactShared,  // frame: shared; window, then frame: the pose
        HullFirst,    // window: the hull, then frame: the pose (the frame clips to the old pose)
        PoseFirst,    // frame: the pose, then window: the hull (a frame with no shape of ours)
        FramePose,    // frame: the pose; the window keeps the hull
    };

    // `loopFrames`: the frames of one loop of the animation.
    PresenterMode(bool compositing, int loopFrames)
        : mode_(compositing ? Mode::Composited : Mode::ExactPoses), loopFrames_(loopFrames) {}

    Mode Current() const { return mode_; }
    bool Compositing() const { return mode_ == Mode::Composited; }
    bool HullShown() const { return mode_ == Mode::Hull; }

    // A compositor took the selection: the next new frame switches to it.
    void CompositorArrived() { arriving_ = mode_ != Mode::Composited; }
    // At a new frame, before `Frame`: true when it takes the compositor that arrived (the
    // presenter then removes the bounding shapes it had set).
    bool TakeArrivedCompositor();
    // The selection has no owner any more: exact poses at once, settling when a compositor had
    // been in use. True when it leaves the compositor's path.
    bool CompositorLeft();
    // The window manager gave the window a new frame, which has none of our shapes or pictures.
    void FrameReplaced();
    // The frame generation was dropped: no hull until the new one is complete.
    void GenerationDropped();

    // One reshaping: for a new frame (`newFrame`) or again for the same one (the figure hidden
    // or shown, a compositor gone). `hullReady`: a frame of the window's size is known, the
    // pose is not empty and every pose of the generation is kept.
    Step Frame(bool hullReady, bool newFrame);

private:
    void Settle();

    Mode mode_;
    int loopFrames_;
    bool arriving_ = false;
    bool shaped_ = false;  // a bounding shape of ours is set on the window (and frame)
    int settleLeft_ = 0;   // new frames until settling ends
};
