#include "platform/x11/PresenterMode.h"

bool PresenterMode::TakeArrivedCompositor() {
    if (!arriving_) return false;
    arriving_ = false;
    mode_ = Mode::Composited;
    shaped_ = false;
    return true;
}

bool PresenterMode::CompositorLeft() {
    arriving_ = false;
    if (mode_ != Mode::Composited) return false;
    Settle();
    return true;
}

void PresenterMode::FrameReplaced() {
    shaped_ = false;
    if (mode_ != Mode::Composited) Settle();
}

void PresenterMode::GenerationDropped() {
    if (mode_ == Mode::Hull) mode_ = Mode::ExactPoses;
}

void PresenterMode::Settle() {
    mode_ = Mode::Settling;
    settleLeft_ = loopFrames_;
}

PresenterMode::Step PresenterMode::Frame(bool hullReady, bool newFrame) {
    if (mode_ == Mode::Composited) return Step::InputShape;
    if (mode_ == Mode::Settling && newFrame && --settleLeft_ <= 0) mode_ = Mode::ExactPoses;
    const bool wasShaped = shaped_;
    shaped_ = true;
    if (hullReady && mode_ != Mode::Settling) {
        if (mode_ == Mode::Hull) return Step::FramePose;
        mode_ = Mode::Hull;
        return wasShaped ? Step::HullFirst : Step::PoseFirst;
    }
    if (mode_ == Mode::Hull) mode_ = Mode::ExactPoses;
    return wasShaped ? Step::ExactShared : Step::ExactFresh;
}
