#include "engine/input/tMouse.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/window/Cursor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace Ekr
{
namespace
{
constexpr s32 cMouseTestLeft = 100;
constexpr s32 cMouseTestTop = 50;

// A frameless 640 x 480 window at (100, 50) with the focus, and a mouse of the test's own.
class tMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::tWindowClass windowClass;
        windowClass.mName = "MouseTestWindow";
        windowClass.mProcedure = &Platform::fDefWindowProc;
        Platform::fRegisterWindowClass(windowClass);
        mWindow = Platform::fCreateWindow("MouseTestWindow", "Mouse", Platform::cWsPopup, 0);
        Platform::fMoveWindow(mWindow, cMouseTestLeft, cMouseTestTop, 640, 480);
        Platform::fSetForegroundWindow(mWindow);
        mMouse = new tMouse;
    }
    void TearDown() override
    {
        fSetButtons(0);
        Platform::fSetMouseButtonsSwapped(false);
        Platform::fSetForegroundWindow(nullptr);
        Platform::fDestroyWindow(mWindow);
        Platform::fUnregisterWindowClass("MouseTestWindow");
    }

    static void fSetButtons(u32 flags)
    {
        Platform::fSetKeyDown(Platform::cVkLButton, (flags & 1) != 0);
        Platform::fSetKeyDown(Platform::cVkMButton, (flags & 2) != 0);
        Platform::fSetKeyDown(Platform::cVkRButton, (flags & 4) != 0);
    }
    // The cursor at client (x, y) with the buttons of the flags; one capture and update.
    void fFrame(s32 x, s32 y, u32 flags, bool hasFocus = true)
    {
        Platform::fSetCursorPos(cMouseTestLeft + x, cMouseTestTop + y);
        fSetButtons(flags);
        tMouse::fCaptureFrame(mWindow, 1.0f / 60.0f);
        mMouse->fUpdate(1.0f / 60.0f, hasFocus);
    }

    Platform::tWindow mWindow = nullptr;
    tRefCounterPtr<tMouse> mMouse;
};

TEST_F(tMouseTest, SampleMeasuresMovementAndButtons)
{
    fFrame(10, 20, 0);
    fFrame(13, 16, 1);
    EXPECT_EQ(mMouse->fPosition(), Math::tVec2f(13.0f, 16.0f));
    EXPECT_EQ(mMouse->fDelta(), Math::tVec2f(3.0f, -4.0f));
    EXPECT_TRUE(mMouse->fButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(mMouse->fCursorInside());
    EXPECT_TRUE(mMouse->fIsActive());
    fFrame(700, 16, 0);
    EXPECT_FALSE(mMouse->fCursorInside());
    EXPECT_TRUE(mMouse->fButtonUp(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(mMouse->fButtonHeld(7));
}

TEST_F(tMouseTest, ReleaseAfterADragIsNoClick)
{
    fFrame(10, 10, 1);
    fFrame(35, 10, 1);
    EXPECT_TRUE(mMouse->fDragging(MOUSE_BUTTON_LEFT));
    fFrame(35, 10, 0);
    EXPECT_FALSE(mMouse->fClicked(MOUSE_BUTTON_LEFT));
    EXPECT_EQ(mMouse->fTrack(MOUSE_BUTTON_LEFT).mDrag, Math::tVec2f(25.0f, 0.0f));
    // The press on the next frame starts clean.
    fFrame(35, 10, 1);
    EXPECT_FALSE(mMouse->fDragging(MOUSE_BUTTON_LEFT));
    fFrame(40, 10, 1);
    fFrame(40, 10, 0);
    EXPECT_TRUE(mMouse->fClicked(MOUSE_BUTTON_LEFT));
    fFrame(40, 10, 0);
    EXPECT_FALSE(mMouse->fClicked(MOUSE_BUTTON_LEFT));
}

// The mouse's history, oldest first, over the default 10 frames: its two starting states are
// "up", then the frames below; the last frame is the release.
TEST_F(tMouseTest, DoubleClickLooksBackPastTheNewestTwoStates)
{
    const struct
    {
        const char* mFrames;
        bool mDouble;
    } cases[] = {
        {"01000110", true},
        {"01000010", false},
        {"10100010", true},
    };
    for (const auto& c : cases)
    {
        mMouse = new tMouse;
        // '0' up, '1' down (the right button, as a bit other than the left's).
        for (const char* frame = c.mFrames; *frame != 0; ++frame)
        {
            fFrame(50, 50, *frame == '1' ? 4 : 0);
        }
        EXPECT_TRUE(mMouse->fClicked(MOUSE_BUTTON_RIGHT)) << c.mFrames;
        EXPECT_EQ(mMouse->fDoubleClicked(MOUSE_BUTTON_RIGHT), c.mDouble) << c.mFrames;
    }
}

// A held button drags once it has moved more than the threshold; a release counts as a double
// click while its press lies closer than the double-click distance.
TEST_F(tMouseTest, DragAndDoubleClickFollowTheirVariables)
{
    const tScopedDevVar threshold("Input_Mouse_DragThreshold", "10");
    const tScopedDevVar distance("Input_Mouse_DoubleClickDistance", "5");
    for (const auto& [move, drags] : {std::pair{10, false}, std::pair{11, true}})
    {
        mMouse = new tMouse;
        fFrame(20, 20, 1);
        fFrame(20 + move, 20, 1);
        EXPECT_EQ(mMouse->fDragging(MOUSE_BUTTON_LEFT), drags) << move;
    }
    for (const auto& [move, doubled] : {std::pair{4, true}, std::pair{5, false}})
    {
        mMouse = new tMouse;
        fFrame(50, 50, 0);
        fFrame(50, 50, 4);
        fFrame(50, 50, 0);
        fFrame(50, 50, 0);
        fFrame(50, 50, 4);
        fFrame(50 + move, 50, 4);
        fFrame(50 + move, 50, 0);
        EXPECT_TRUE(mMouse->fClicked(MOUSE_BUTTON_RIGHT)) << move;
        EXPECT_EQ(mMouse->fDoubleClicked(MOUSE_BUTTON_RIGHT), doubled) << move;
    }
}

TEST_F(tMouseTest, BackgroundSampleIsTheClientCentre)
{
    fFrame(10, 10, 0);
    Platform::fSetForegroundWindow(nullptr);
    fFrame(30, 40, 1);
    EXPECT_EQ(mMouse->fPosition(), Math::tVec2f(320.0f, 240.0f));
    EXPECT_EQ(mMouse->fDelta(), Math::tVec2f(0.0f, 0.0f));
    EXPECT_FALSE(mMouse->fButtonHeld(MOUSE_BUTTON_LEFT));
    // With the focus but without the window in front, the flags are cleared as well.
    Platform::fSetForegroundWindow(mWindow);
    fFrame(30, 40, 1, false);
    EXPECT_FALSE(mMouse->fButtonHeld(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(mMouse->fCursorInside());
}

TEST_F(tMouseTest, SwappedButtonsReportThePhysicalRightAsButtonZero)
{
    Platform::fSetMouseButtonsSwapped(true);
    fFrame(10, 10, 4);
    EXPECT_TRUE(mMouse->fButtonHeld(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(mMouse->fButtonHeld(MOUSE_BUTTON_RIGHT));
}

TEST_F(tMouseTest, LockedCursorIsWarpedBack)
{
    {
        tScopedDevVar restrict("Mouse_Cursor_Restrict", "false");
        tMouse::fLockCursor(true);
        EXPECT_FALSE(tMouse::fCursorLocked());
    }
    tMouse::fSetLockPosition(200, 100);
    tMouse::fLockCursor(true);
    EXPECT_TRUE(tMouse::fCursorLocked());
    EXPECT_FALSE(Platform::fCursorShowing());
    fFrame(210, 104, 0);
    EXPECT_EQ(mMouse->fPosition(), Math::tVec2f(200.0f, 100.0f));
    s32 x = 0;
    s32 y = 0;
    Platform::fGetCursorPos(x, y);
    EXPECT_EQ(x, cMouseTestLeft + 200);
    // Dragged out of the window: back to the centre, not to the lock point.
    fFrame(-30, 104, 0);
    EXPECT_EQ(mMouse->fPosition(), Math::tVec2f(320.0f, 240.0f));
    EXPECT_EQ(mMouse->fDelta().x, -230.0f);
    {
        // Unlocking is refused as well while restriction is off.
        tScopedDevVar restrict("Mouse_Cursor_Restrict", "false");
        tMouse::fLockCursor(false);
        EXPECT_TRUE(tMouse::fCursorLocked());
        EXPECT_FALSE(Platform::fCursorShowing());
    }
    tMouse::fLockCursor(false);
    EXPECT_FALSE(tMouse::fCursorLocked());
    EXPECT_TRUE(Platform::fCursorShowing());
}

// The history keeps the double-click time's samples, and never fewer than two.
TEST(tMouseHistory, KeepsAtLeastTwoSamples)
{
    {
        const tScopedDevVar time("Input_Mouse_DoubleClickTime", "0");
        EXPECT_EQ(tMouse::fHistoryLength(), 2u);
    }
    const tScopedDevVar time("Input_Mouse_DoubleClickTime", "7");
    EXPECT_EQ(tMouse::fHistoryLength(), 7u);
}

TEST(tMouseNames, LookUpsAndNullMouse)
{
    EXPECT_EQ(tMouse::fButtonFromName(tStringPtr("R")), u32(MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(tMouse::fButtonFromName(tStringPtr("X")), 3u);
    EXPECT_EQ(tMouse::fNameFromButton(1), tStringPtr("M"));
    EXPECT_EQ(tMouse::fNameFromButton(5), tStringPtr(""));
    const tMouse& null = tMouse::fNull();
    EXPECT_TRUE(null.fIsNull());
    EXPECT_FALSE(tMouse::fInstance().fIsNull());
    EXPECT_EQ(null.fPosition(), Math::tVec2f(-1.0f, -1.0f));
    EXPECT_FALSE(null.fButtonHeld(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(null.fIsActive());
}
// Each mouse moves the system's display counter only when its own wish changes, however often
// it is asked, and a mouse that goes gives back what it hid; the null mouse never hides it.
TEST(tMouseCursor, EachMouseHidesTheCursorOnceAndGivesItBack)
{
    // The counter as it stands (one up and down again).
    const std::int32_t before = Platform::fShowCursor(true) - 1;
    Platform::fShowCursor(false);
    ASSERT_TRUE(Platform::fCursorShowing()) << "the tests start with the cursor shown";
    tRefCounterPtr<tMouse> first(new tMouse);
    {
        tRefCounterPtr<tMouse> second(new tMouse);
        first->fShowCursor(false);
        first->fShowCursor(false);
        second->fShowCursor(false);
        EXPECT_FALSE(Platform::fCursorShowing());
        first->fShowCursor(true);
        first->fShowCursor(true);
        EXPECT_FALSE(Platform::fCursorShowing()) << "the second mouse still hides it";
        EXPECT_TRUE(first->fCursorShownByMe());
        EXPECT_FALSE(second->fCursorShownByMe());
    }
    EXPECT_TRUE(Platform::fCursorShowing()) << "the second mouse gave it back as it went";
    tMouse::fNull().fShowCursor(false);
    EXPECT_TRUE(Platform::fCursorShowing());
    EXPECT_EQ(Platform::fShowCursor(true) - 1, before) << "the counter is where it started";
    Platform::fShowCursor(false);
}
} // namespace
} // namespace Ekr
