#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/PresenterMode.h"

namespace {

using Mode = PresenterMode::Mode;
using Step = PresenterMode::Step;

// One event of a run and what it leads to.
enum class Event { Frame, ReadyFrame, NewFrame, NewReadyFrame, Arrived, Left, Replaced, Dropped };
struct Expect {
    Event event;
    Step step = Step::InputShape;  // for the frames
    Mode mode;                     // after the event
};

constexpr int kLoop = 3;  // frames of one loop of the animation

const char* Name(Step step) {
    switch (step) {
        case Step::InputShape: return "InputShape";
        case Step::ExactFresh: return "ExactFresh";
        case Step::ExactShared: return "ExactShared";
        case Step::HullFirst: return "HullFirst";
        case Step::PoseFirst: return "PoseFirst";
        case Step::FramePose: return "FramePose";
    }
    return "?";
}

struct Sequence {
    const char* name;
    bool compositing;
    std::vector<Expect> events;
};

// Frame / ReadyFrame: a reshaping for the same frame again (hull not ready / ready); New...: for a
// new frame, which first takes a compositor that arrived.
void Play(const Sequence& run) {
    PresenterMode mode(run.compositing, kLoop);
    int index = 0;
    for (const Expect& e : run.events) {
        SCOPED_TRACE(std::string(run.name) + ", event " + std::to_string(index++));
        switch (e.event) {
            case Event::Arrived: mode.CompositorArrived(); break;
            case Event::Left: mode.CompositorLeft(); break;
            case Event::Replaced: mode.FrameReplaced(); break;
            case Event::Dropped: mode.GenerationDropped(); break;
            case Event::NewFrame:
            case Event::NewReadyFrame:
                mode.TakeArrivedCompositor();
                [[fallthrough]];
            case Event::Frame:
            case Event::ReadyFrame: {
                const bool ready = e.event == Event::ReadyFrame || e.event == Event::NewReadyFrame;
                const bool isNew = e.event == Event::NewFrame || e.event == Event::NewReadyFrame;
                EXPECT_STREQ(Name(mode.Frame(ready, isNew)), Name(e.step));
                break;
            }
        }
        EXPECT_EQ(int(mode.Current()), int(e.mode));
        EXPECT_EQ(mode.Compositing(), e.mode == Mode::Composited);
        EXPECT_EQ(mode.HullShown(), e.mode == Mode::Hull);
    }
}

TEST(PresenterMode, Transitions) {
    const std::vector<Sequence> runs = {
        {"without a compositor: exact poses until the generation is complete, then the hull",
         false,
         {{Event::NewFrame, Step::ExactFresh, Mode::ExactPoses},
          {Event::NewFrame, Step::ExactShared, Mode::ExactPoses},
          {Event::NewReadyFrame, Step::HullFirst, Mode::Hull},
          {Event::NewReadyFrame, Step::FramePose, Mode::Hull},
          // hidden: the pose is empty
          {Event::Frame, Step::ExactShared, Mode::ExactPoses},
          {Event::ReadyFrame, Step::HullFirst, Mode::Hull},
          {Event::Dropped, {}, Mode::ExactPoses},
          {Event::NewFrame, Step::ExactShared, Mode::ExactPoses}}},
        {"a new frame of the window manager's has none of our shapes or pictures: a loop of exact poses",
         false,
         {{Event::NewReadyFrame, Step::PoseFirst, Mode::Hull},
          {Event::Replaced, {}, Mode::Settling},
          {Event::NewReadyFrame, Step::ExactFresh, Mode::Settling},
          {Event::NewReadyFrame, Step::ExactShared, Mode::Settling},
          {Event::ReadyFrame, Step::ExactShared, Mode::Settling},
          {Event::NewReadyFrame, Step::HullFirst, Mode::Hull},
          {Event::Replaced, {}, Mode::Settling},
          {Event::NewFrame, Step::ExactFresh, Mode::Settling}}},
        {"a compositor's arrival waits for the next new frame; a reshaping before it keeps the old path",
         false,
         {{Event::NewReadyFrame, Step::PoseFirst, Mode::Hull},
          {Event::Arrived, {}, Mode::Hull},
          {Event::ReadyFrame, Step::FramePose, Mode::Hull},
          {Event::NewReadyFrame, Step::InputShape, Mode::Composited},
          {Event::Arrived, {}, Mode::Composited},
          {Event::Dropped, {}, Mode::Composited},
          {Event::NewFrame, Step::InputShape, Mode::Composited}}},
        {"after a compositor's exit: exact poses, fresh, for a loop of new frames, then the hull",
         true,
         {{Event::NewReadyFrame, Step::InputShape, Mode::Composited},
          {Event::Left, {}, Mode::Settling},
          // the exit's own reshaping, and another for a second notice of it: no new frames
          {Event::ReadyFrame, Step::ExactFresh, Mode::Settling},
          {Event::ReadyFrame, Step::ExactShared, Mode::Settling},
          {Event::NewReadyFrame, Step::ExactShared, Mode::Settling},
          {Event::NewReadyFrame, Step::ExactShared, Mode::Settling},
          {Event::Dropped, {}, Mode::Settling},
          {Event::NewReadyFrame, Step::HullFirst, Mode::Hull},
          {Event::Left, {}, Mode::Hull},
          {Event::NewReadyFrame, Step::FramePose, Mode::Hull}}},
        {"settling ends after a loop of new frames whether or not the hull can be taken",
         true,
         {{Event::Left, {}, Mode::Settling},
          {Event::Frame, Step::ExactFresh, Mode::Settling},
          {Event::NewFrame, Step::ExactShared, Mode::Settling},
          {Event::NewFrame, Step::ExactShared, Mode::Settling},
          {Event::NewFrame, Step::ExactShared, Mode::ExactPoses},
          {Event::ReadyFrame, Step::HullFirst, Mode::Hull}}},
        {"a compositor that leaves before it was taken changes nothing",
         false,
         {{Event::NewReadyFrame, Step::PoseFirst, Mode::Hull},
          {Event::Arrived, {}, Mode::Hull},
          {Event::Left, {}, Mode::Hull},
          {Event::NewReadyFrame, Step::FramePose, Mode::Hull}}},
        {"a compositor that comes back while settling is taken with the next new frame",
         true,
         {{Event::Left, {}, Mode::Settling},
          {Event::Frame, Step::ExactFresh, Mode::Settling},
          {Event::Arrived, {}, Mode::Settling},
          {Event::NewReadyFrame, Step::InputShape, Mode::Composited},
          {Event::Left, {}, Mode::Settling},
          {Event::ReadyFrame, Step::ExactFresh, Mode::Settling}}},
    };
    for (const Sequence& run : runs) Play(run);
}

TEST(PresenterMode, ReportsWhenItLeavesOrTakesTheCompositor) {
    PresenterMode mode(false, kLoop);
    EXPECT_FALSE(mode.TakeArrivedCompositor());
    EXPECT_FALSE(mode.CompositorLeft());
    mode.CompositorArrived();
    EXPECT_TRUE(mode.TakeArrivedCompositor());
    EXPECT_FALSE(mode.TakeArrivedCompositor());  // once
    EXPECT_TRUE(mode.CompositorLeft());
    EXPECT_FALSE(mode.CompositorLeft());
}

}  // namespace
