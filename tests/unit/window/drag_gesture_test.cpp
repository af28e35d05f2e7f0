#include <gtest/gtest.h>

#include "window/DragGesture.h"

using Button = DragGesture::Button;
using Point = DragGesture::Point;
using Step = DragGesture::Step;

namespace {

DragGesture Armed(Button button) {
    DragGesture drag;
    drag.Press(button, {100, 200}, {40, 50});
    drag.Arm();
    return drag;
}

}  // namespace

TEST(DragGestureTest, OnlyAPlainRightClickOpensTheMenu) {
    struct Case { Button button; bool travels; bool menu; } cases[] = {
        {Button::Right, false, true}, {Button::Right, true, false}, {Button::Left, false, false},
        {Button::Left, true, false},  {Button::Middle, false, false}, {Button::Middle, true, false},
    };
    for (const auto& c : cases) {
        DragGesture drag = Armed(c.button);
        if (c.travels) drag.Move({103, 200});
        EXPECT_EQ(drag.Release(c.button), c.menu) << int(c.button) << " " << c.travels;
    }
}

TEST(DragGestureTest, NoTravelIsNoMove) {
    DragGesture drag = Armed(Button::Right);
    EXPECT_EQ(drag.Move({100, 200}), Step::None);
    EXPECT_TRUE(drag.Release(Button::Right)) << "a movement back onto the press point is still a click";
}

TEST(DragGestureTest, TheLeftButtonHandsTheMoveToTheSystemOnce) {
    DragGesture drag = Armed(Button::Left);
    EXPECT_EQ(drag.Move({110, 205}), Step::SystemMove);
    EXPECT_EQ(drag.Move({150, 230}), Step::None);
    EXPECT_FALSE(drag.Following());
}

TEST(DragGestureTest, RightAndMiddleAreFollowedByHandKeepingTheWindowUnderThePointer) {
    for (Button button : {Button::Right, Button::Middle}) {
        DragGesture drag = Armed(button);
        EXPECT_EQ(drag.Move({130, 190}), Step::FollowByHand);
        EXPECT_EQ(drag.WindowAt({130, 190}), (Point{70, 40}));
        EXPECT_EQ(drag.Move({100, 200}), Step::FollowByHand) << "back at the start, the window goes back too";
        EXPECT_EQ(drag.WindowAt({100, 200}), (Point{40, 50}));
    }
}

TEST(DragGestureTest, ALeftMoveTheSystemLetsGoOfContinuesByHandFromWhereItIs) {
    DragGesture drag = Armed(Button::Left);
    ASSERT_EQ(drag.Move({110, 210}), Step::SystemMove);
    drag.FollowByHandFrom({120, 220}, {65, 75});  // the loop moved the window, then let go with the button held
    EXPECT_EQ(drag.Move({125, 230}), Step::FollowByHand);
    EXPECT_EQ(drag.WindowAt({125, 230}), (Point{70, 85}));
    EXPECT_FALSE(drag.Release(Button::Left));

    drag = Armed(Button::Left);
    ASSERT_EQ(drag.Move({110, 210}), Step::SystemMove);
    drag.FollowByHand();  // no loop to be had: from the press on
    EXPECT_EQ(drag.Move({110, 210}), Step::FollowByHand);
    EXPECT_EQ(drag.WindowAt({110, 210}), (Point{50, 60}));
}

TEST(DragGestureTest, UnarmedOtherButtonsAndCancelledPressesMoveNothing) {
    DragGesture drag;
    drag.Press(Button::Right, {100, 200}, {40, 50});
    EXPECT_EQ(drag.Move({150, 250}), Step::None) << "the form did not ask for the window to follow";

    drag = Armed(Button::Right);
    EXPECT_FALSE(drag.Release(Button::Left)) << "another button's release";
    EXPECT_EQ(drag.Move({150, 250}), Step::FollowByHand) << "the pressed button is still held";
    drag.Cancel();
    EXPECT_EQ(drag.Move({160, 260}), Step::None);
    EXPECT_FALSE(drag.Release(Button::Right));
}
