#pragma once

// How the X11 presenter cuts the figure out of its window, and what each frame does to the
// shapes: the presenter's modes and their transitions, with no X request in them.
//
//   Composited   a compositor shows white see-through by alpha; the pose is only the input shape
//   ExactPoses   window and frame both get the pose, every frame
//   Settling     exact poses for a number of frames after a compositor's exit
//   Hull         the window keeps the union of all poses; only the frame gets the pose
//
// A compositor's arrival takes effect with the next frame (until it has redirected the windows
// an unshaped window would show its see-through pixels black); its exit at once. Without a
// compositor the window takes the hull once a frame generation is complete and the window
// manager's frame is exactly as large as the window, and leaves it as soon as that stops.
class PresenterMode {
public:
    enum class Mode { Composited, ExactPoses, Settling, Hull };

    // The shape requests of one frame, in order. "Pose" is the frame's region (empty while the
    // figure is hidden), "shared" what it has in common with the bounding shape set before.
    enum class Step {
        InputShape,   // input shape: the pose
        ExactFresh,   // window, then frame: the pose (no shape of ours is set yet)
        ExactShared,  // frame: shared; window, then frame: the pose
        HullFirst,    // window: the hull, then frame: the pose (the frame clips to the old pose)
        PoseFirst,    // frame: the pose, then window: the hull (a frame with no shape of ours)
        FramePose,    // frame: the pose; the window keeps the hull
    };

    explicit PresenterMode(bool compositing) : mode_(compositing ? Mode::Composited : Mode::ExactPoses) {}

    Mode Current() const { return mode_; }
    bool Compositing() const { return mode_ == Mode::Composited; }
    bool HullShown() const { return mode_ == Mode::Hull; }

    // A compositor took the selection: the next new frame switches to it.
    void CompositorArrived() { arriving_ = mode_ != Mode::Composited; }
    // At a new frame, before `Frame`: true when it takes the compositor that arrived (the
    // presenter then removes the bounding shapes it had set).
    bool TakeArrivedCompositor();
    // The selection has no owner any more: exact poses at once, for `settleFrames` frames when a
    // compositor had been in use (window managers copy the window's shape to their frame at
    // moments of their own while they settle). True when it leaves the compositor's path.
    bool CompositorLeft(int settleFrames);
    // The window manager gave the window a new frame, which has none of our shapes.
    void FrameReplaced() { shaped_ = false; }
    // The frame generation was dropped: no hull until the new one is complete.
    void GenerationDropped();

    // One reshaping, for a frame or a change of visibility. `hullReady`: a frame of the window's size is known, the pose is not empty and
    // every pose of the generation is kept.
    Step Frame(bool hullReady);

private:
    Mode mode_;
    bool arriving_ = false;
    bool shaped_ = false;  // a bounding shape of ours is set on the window (and frame)
    int settleLeft_ = 0;
};
