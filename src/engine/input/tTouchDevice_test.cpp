/*
 * Exercises a touch device through a platform window: fTouch posts the input and pumps the message
 * queue, and the window procedure hands it to the devices attached to that window. Touch messages
 * change the current slots, which fCurrentSlot reads at once, while the queries see them only
 * after fFrame has filed a snapshot. The results therefore depend on how touches and frames are
 * interleaved: messages sent between two frames merge into one snapshot. The fixture gives each
 * test its own window and device.
 */
#include "engine/input/tTouchDevice.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "platform/window/Window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
constexpr u32 cDown = Platform::cTouchEventDown | Platform::cTouchEventPrimary;
constexpr u32 cMove = Platform::cTouchEventMove;
constexpr u32 cUp = Platform::cTouchEventUp;
constexpr f32 cFrame = 1.0f / 60.0f;

// The window procedure's share of touch: every touch message goes to the devices.
Platform::tLResult fTouchTestProcedure(Platform::tWindow window, u32 message, Platform::tWParam wParam,
                                       Platform::tLParam lParam)
{
    if (message == Platform::cWmTouch)
    {
        tTouchDevice::fOnTouchMessage(window, wParam, lParam);
    }
    return Platform::fDefWindowProc(window, message, wParam, lParam);
}

// A window at (100, 50) with a device attached; touches are given in client pixels.
class TouchDevice : public ::testing::Test
{
protected:
    TouchDevice()
    {
        Platform::tWindowClass windowClass;
        windowClass.mName = "GavroltTouch";
        windowClass.mProcedure = &fTouchTestProcedure;
        Platform::fRegisterWindowClass(windowClass);
        mWindow = Platform::fCreateWindow("GavroltTouch", "GavroltTouch",
                                          Platform::cWsOverlappedWindow | Platform::cWsVisible, 0);
        Platform::fMoveWindow(mWindow, 100, 50, 800, 600);
        // The device already exists here, because its member initializer runs before the
        // constructor body.
        mDevice->fAttachWindow(mWindow);
    }
    ~TouchDevice() override
    {
        // The variables live in the process-wide menu and outlast the fixture, so a test's change
        // would carry over into later tests if it were not reset here.
        fBool("Input_Touch_Workaround_DetectBadFinger").mValue = 0;
        fBool("Input_Touch_RequireFocus").mValue = 1;
        mDevice->fDetachWindow();
        Platform::fDestroyWindow(mWindow);
        Platform::fUnregisterWindowClass("GavroltTouch");
    }

    // The name must belong to an existing tDevVarBool; neither the lookup nor the cast is checked.
    static tDevVarBool& fBool(const char* name)
    {
        return *static_cast<tDevVarBool*>(tDevMenu::fInstance().fFindVariable(name));
    }

    // Builds an input in hundredths of a screen pixel. Converting the client point (0, 0) yields
    // the client area's screen origin; if that were (100, 50), the client point (30, 40) would
    // become (13000, 9000).
    Platform::tTouchInput fInput(u32 id, f32 x, f32 y, u32 flags)
    {
        s32 left = 0, top = 0;
        Platform::fClientToScreen(mWindow, left, top);
        return {static_cast<s32>((x + static_cast<f32>(left)) * 100.0f),
                static_cast<s32>((y + static_cast<f32>(top)) * 100.0f), id, flags};
    }

    // One touch message, handled through the window.
    void fTouch(std::vector<Platform::tTouchInput> inputs)
    {
        Platform::fPostTouchInput(mWindow, inputs.data(), static_cast<u32>(inputs.size()));
        Platform::tMessage message;
        // Runs until the queue is empty, so the device has handled the touch by the time fTouch
        // returns.
        while (Platform::fPeekMessage(message))
        {
            ASSERT_NE(message.mMessage, Platform::cWmQuit);
            Platform::fDispatchMessage(message);
        }
    }
    void fTouch(u32 id, f32 x, f32 y, u32 flags) { fTouch({fInput(id, x, y, flags)}); }

    void fFrame(bool focus = true) { mDevice->fUpdate(cFrame, focus); }

    Platform::tWindow mWindow = nullptr;
    tRefCounterPtr<tTouchDevice> mDevice{new tTouchDevice};
};
} // namespace

TEST_F(TouchDevice, ATouchWithinOneFrameShowsDownUpAndTap)
{
    fFrame();
    EXPECT_EQ(mDevice->fFirstSlotWith(TOUCH_FLAG_DOWN), cTouchNoSlot);
    EXPECT_FALSE(mDevice->fActive());
    fTouch(7, 30.0f, 40.0f, cDown);
    // Both messages arrive before the frame, so the beginning and the end must add up in one slot
    // instead of the later one replacing the earlier.
    fTouch(7, 30.0f, 40.0f, cUp);
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_DOWN));
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_UP));
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_TAP));
    EXPECT_FALSE(mDevice->fHasFlag(cTouchAnySlot, TOUCH_FLAG_HELD));
    EXPECT_TRUE(mDevice->fChanged());
    fFrame();
    EXPECT_FALSE(mDevice->fHasFlag(cTouchAnySlot, TOUCH_FLAG_TAP));
    // With its one-frame flags cleared and no held flag left, the slot is free again.
    EXPECT_EQ(mDevice->fCurrentSlot(0).mFlags, 0);
}

TEST_F(TouchDevice, MovingPastTheThresholdDragsAndTheReleaseIsNoTap)
{
    fTouch(3, 100.0f, 100.0f, cDown);
    fFrame();
    EXPECT_EQ(mDevice->fPosition(cTouchAnySlot), (tTouchPoint{100.0f, 100.0f}));
    // A rectangle shrunk to a single point contains the touch only because the bounds count as
    // inside.
    EXPECT_TRUE(mDevice->fInRect(0, {100.0f, 100.0f, 100.0f, 100.0f}));
    fTouch(3, 120.0f, 100.0f, cMove);
    fFrame();
    EXPECT_FALSE(mDevice->fHasFlag(0, TOUCH_FLAG_DRAGGED)) << "20 pixels are not beyond the threshold";
    EXPECT_EQ(mDevice->fFrameDelta(0), (tTouchPoint{20.0f, 0.0f}));
    fTouch(3, 121.0f, 100.0f, cMove);
    fFrame();
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_DRAGGED));
    // The drag delta is measured from where the touch began, 121 - 100 = 21, although the touch
    // did not move in the last frame.
    EXPECT_EQ(mDevice->fDragDelta(0), (tTouchPoint{21.0f, 0.0f}));
    EXPECT_EQ(mDevice->fDragDelta(cTouchMeanOfDragged), (tTouchPoint{21.0f, 0.0f}));
    EXPECT_EQ(mDevice->fDragDelta(cTouchNoSlot), (tTouchPoint{}));
    fTouch(3, 121.0f, 100.0f, cUp);
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_UP));
    EXPECT_FALSE(mDevice->fHasFlag(0, TOUCH_FLAG_TAP));
}

TEST_F(TouchDevice, ASecondTapCloseByIsADoubleTap)
{
    fFrame();
    fTouch(1, 50.0f, 50.0f, cDown);
    fTouch(1, 50.0f, 50.0f, cUp);
    fFrame();
    fFrame();
    // Another id, 8 pixels from the first tap: taps are paired by place and time, not by id.
    fTouch(2, 58.0f, 50.0f, cDown);
    fTouch(2, 58.0f, 50.0f, cUp);
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_DOUBLE_TAP));

    // Far away, or after the history window: a single tap.
    fTouch(3, 200.0f, 50.0f, cDown);
    fTouch(3, 200.0f, 50.0f, cUp);
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_TAP));
    EXPECT_FALSE(mDevice->fHasFlag(0, TOUCH_FLAG_DOUBLE_TAP));
    // Twelve frames without a touch, 0.2 seconds, age the last tap beyond the double-tap search.
    // The next tap lands on the same spot, so only its age can rule it out.
    for (u32 i = 0; i < 12; ++i)
    {
        fFrame();
    }
    fTouch(4, 200.0f, 50.0f, cDown);
    fTouch(4, 200.0f, 50.0f, cUp);
    fFrame();
    EXPECT_FALSE(mDevice->fHasFlag(0, TOUCH_FLAG_DOUBLE_TAP));
}

TEST_F(TouchDevice, WithoutFocusNothingShowsButTheSlotsKeepTracking)
{
    fTouch(5, 10.0f, 20.0f, cDown);
    fFrame(false);
    EXPECT_EQ(mDevice->fHeldCount(), 0u);
    EXPECT_FALSE(mDevice->fInRect(cTouchAnySlot, {0.0f, 0.0f, 800.0f, 600.0f}));
    EXPECT_EQ(mDevice->fPosition(0), (tTouchPoint{}));
    EXPECT_NE(mDevice->fCurrentSlot(0).mFlags & TOUCH_FLAG_HELD, 0);
    fTouch(5, 12.0f, 20.0f, cMove);
    EXPECT_EQ(mDevice->fCurrentSlot(0).mX, 12.0f);
    // No new message announces the touch; it reappears because its slot stayed held while the
    // snapshots were empty.
    fFrame(true);
    EXPECT_EQ(mDevice->fHeldCount(), 1u);
}

TEST_F(TouchDevice, TheBadFingerWorkaroundKeepsAndContinuesATouch)
{
    fBool("Input_Touch_Workaround_DetectBadFinger").mValue = 1;
    fTouch(1, 300.0f, 300.0f, cDown);
    fFrame();
    fTouch(1, 300.0f, 300.0f, cUp); // ends where it was: kept alive
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_HELD));
    // One pixel from the lost touch, so this input takes over slot 0: the id becomes 2, and
    // neither a new beginning nor a second held slot shows.
    fTouch(2, 301.0f, 300.0f, cDown);
    fFrame();
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_HELD));
    EXPECT_FALSE(mDevice->fHasFlag(cTouchAnySlot, TOUCH_FLAG_DOWN));
    EXPECT_EQ(mDevice->fCurrentSlot(0).mId, 2u);
    EXPECT_EQ(mDevice->fHeldCount(), 1u);

    // Not taken over: half a second later it ends as a tap.
    fTouch(2, 301.0f, 300.0f, cUp);
    // Counts the frames after which the touch is still held; the frame that ends it is not
    // counted. Half a second is 30 frames of 1/60 second, and rounding in the summed time may
    // shift the end by one, hence 29 or 30. The limit of 40 stops the loop if the touch never
    // ends.
    u32 frames = 0;
    do
    {
        fFrame();
    } while (mDevice->fHasFlag(0, TOUCH_FLAG_HELD) && ++frames < 40);
    EXPECT_GE(frames, 29u);
    EXPECT_LE(frames, 30u);
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_UP));
    EXPECT_TRUE(mDevice->fHasFlag(0, TOUCH_FLAG_TAP));
}

TEST_F(TouchDevice, TouchesBeyondSixteenAndFailedReadsAreIgnored)
{
    std::vector<Platform::tTouchInput> inputs;
    for (u32 id = 1; id <= 17; ++id)
    {
        // Touch n starts at x = n and takes slot n - 1, so slot 15 holds x = 16 and the
        // seventeenth finds no free slot.
        inputs.push_back(fInput(id, static_cast<f32>(id), 10.0f, cDown));
    }
    fTouch(inputs);
    fFrame();
    EXPECT_EQ(mDevice->fHeldCount(), 16u);
    EXPECT_EQ(mDevice->fPosition(15).mX, 16.0f);

    // Makes the next read of touch input fail, so the move to 500 must leave slot 0 at x = 1.
    Platform::fInjectTouchReadFailures(1);
    fTouch(1, 500.0f, 10.0f, cMove);
    EXPECT_EQ(mDevice->fCurrentSlot(0).mX, 1.0f);
    // No frame has run since the touches began, so the newest snapshot still marks them all as
    // new. The mean leaves such slots out and must give zero when none remain.
    const tTouchPoint mean = mDevice->fDragDelta(cTouchMeanOfHeld);
    EXPECT_EQ(mean, (tTouchPoint{}));
}

TEST_F(TouchDevice, ADetachedDeviceHearsNothing)
{
    tRefCounterPtr<tTouchDevice> other(new tTouchDevice);
    other->fAttachWindow(mWindow);
    // Two devices share the window here; detaching one must neither silence the other nor end the
    // window's touch registration.
    mDevice->fDetachWindow();
    fTouch(9, 1.0f, 2.0f, cDown);
    EXPECT_EQ(mDevice->fCurrentSlot(0).mFlags, 0);
    EXPECT_NE(other->fCurrentSlot(0).mFlags, 0);
    EXPECT_TRUE(Platform::fIsTouchWindow(mWindow));
}
} // namespace Ekr
