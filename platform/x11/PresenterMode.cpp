#include "platform/x11/PresenterMode.h"

bool PresenterMode::TakeArrivedCompositor() {
    if (!arriving_) return false;
    arriving_ = false;
    mode_ = Mode::Composited;
    shaped_ = false;
    return true;
}

bool PresenterMode::CompositorLeft(int settleFrames) {
    arriving_ = false;
    if (mode_ != Mode::Composited) return false;
    mode_ = Mode::Settling;
    settleLeft_ = settleFrames;
    return true;
}

void PresenterMode::GenerationDropped() {
    if (mode_ == Mode::Hull) mode_ = Mode::ExactPoses;
}

PresenterMode::Step PresenterMode::Frame(bool hullReady) {
    if (mode_ == Mode::Composited) return Step::InputShape;
    if (mode_ == Mode::Settling && (settleLeft_ == 0 || --settleLeft_ == 0)) mode_ = Mode::ExactPoses;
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
