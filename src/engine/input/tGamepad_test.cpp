/*
 * Runs the gamepad code against a simulated XInput, from raw readings up to the queries a game
 * makes. A device test sets a slot's readings through `XInput::Test`, lets `fUpdate` turn them
 * into a new state, then asks about buttons, sticks, triggers or motors. The order matters: a slot
 * has to be connected before the scan, and the readings set before the update that takes them. The
 * simulated devices and the gamepads are process-wide, so the fixture clears both around each of
 * its tests. Stick shaping, the state history, the name look-ups and the null gamepad need no
 * device and are tested without the fixture.
 */
#include "engine/input/tGamepad.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/xinput/XInput.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
namespace XInput = Platform::XInput;

class tGamepadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XInput::Test::fReset();
        tGamepad::fReleaseDevices();
    }
    void TearDown() override
    {
        tGamepad::fReleaseDevices();
        XInput::Test::fReset();
    }

    // Plugs a pad into the slot and makes its gamepad through the scan.
    tGamepad& fPlug(u32 slot)
    {
        // The scan has to come after the connection: it makes the gamepad that `fSlot` then
        // returns, and that result is dereferenced unchecked.
        XInput::Test::fSetConnected(slot, true);
        tGamepad::fScanDevices();
        return *tGamepad::fSlot(slot);
    }
    // One frame of the pad: its readings, then a read with focus.
    void fFrame(tGamepad& pad, u16 buttons, s16 leftX = 0, s16 leftY = 0)
    {
        // Only the buttons and the left stick are filled in, so a test that needs triggers sets
        // its own reading instead of calling this.
        XInput::tGamepad raw;
        raw.mButtons = buttons;
        raw.mThumbLX = leftX;
        raw.mThumbLY = leftY;
        XInput::Test::fSetGamepad(static_cast<u32>(pad.fUserIndex()), raw);
        pad.fUpdate(1.0f / 60.0f, true);
    }
};

TEST(tGamepadStick, RadialDeadZone)
{
    // (0.5 - 0.24) / (0.97 - 0.24) for half deflection; nothing inside 0.24, 1 from 0.97 on.
    const struct
    {
        // Half deflection is 16384 / 32767 = 0.5, which gives 0.26 / 0.73 = 0.3562. 7800 is 0.238
        // and falls inside the dead zone. The pair (23170, 23170) has length 32767, so a full
        // diagonal counts as 1 and not as 1.41.
        s16 mX;
        s16 mY;
        f32 mLength;
    } cases[] = {
        {16384, 0, 0.3562f}, {0, -16384, 0.3562f}, {0, 0, 0.0f},         {7800, 0, 0.0f},
        {32767, 0, 1.0f},    {-32768, 0, 1.0f},    {23170, 23170, 1.0f},
    };
    for (const auto& c : cases)
    {
        const Math::tVec2f shaped = tGamepad::fShapeStick(c.mX, c.mY);
        EXPECT_NEAR(std::sqrt(shaped.x * shaped.x + shaped.y * shaped.y), c.mLength, 1e-3f)
            << c.mX << "," << c.mY;
    }
    // The loop compares lengths only; this checks that shaping keeps the sign of the axis.
    EXPECT_LT(tGamepad::fShapeStick(0, -16384).y, 0.0f);
}

TEST(tGamepadStick, CircleToSquare)
{
    // With power 0 the full stretch applies: a point on an axis stays where it is, while the
    // circle's 45° point moves out to the corner (1, 1).
    const Math::tVec2f axis = tGamepad::fCircleToSquare({1.0f, 0.0f}, 0);
    EXPECT_NEAR(axis.x, 1.0f, 1e-5f);
    EXPECT_NEAR(axis.y, 0.0f, 1e-5f);
    const Math::tVec2f corner = tGamepad::fCircleToSquare({0.7071f, 0.7071f}, 0);
    EXPECT_NEAR(corner.x, 1.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-3f);
    // Power 1 inside the circle: m (v + (v / k - v) m), here m = 0.5, k = cos 45°.
    const Math::tVec2f half = tGamepad::fCircleToSquare({0.35355f, 0.35355f}, 1);
    // 0.35355 / 0.70711 is 0.5, so the bracket is 0.35355 + 0.14645 × 0.5 = 0.42678 and the
    // expected axis is about 0.2134.
    const f32 expected = 0.5f * (0.35355f + (0.35355f / 0.70711f - 0.35355f) * 0.5f);
    EXPECT_NEAR(half.x, expected, 1e-4f);
}

TEST_F(tGamepadTest, ReadShapesSticksAndSetsSyntheticButtons)
{
    tGamepad& pad = fPlug(0);
    // A shaped magnitude of 0.3562 is enough for the MINMAG and direction bits but not for MAXMAG,
    // which shows up only with the full deflection further down.
    fFrame(pad, GAMEPAD_BUTTON_A, 16384, 0);
    const tGamepadState& state = pad.fState();
    EXPECT_NEAR(state.mLeftMagnitude, 0.3562f, 1e-3f);
    EXPECT_NEAR(state.mLeftStick.x, 0.3562f, 1e-3f);
    EXPECT_NEAR(state.mLeftAngle, 0.0f, 1e-6f);
    EXPECT_EQ(state.mButtons,
              u32(GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_LTHUMB_MINMAG | GAMEPAD_BUTTON_LSTICK_RIGHT));
    fFrame(pad, 0, 0, -32768);
    // The angle grows counter-clockwise from the right and stays positive, so straight down is
    // 3π/2 and not -π/2.
    EXPECT_NEAR(pad.fLeftAngle(), 3.0f * Math::cPi / 2.0f, 1e-4f);
    EXPECT_EQ(pad.fState().mButtons,
              u32(GAMEPAD_BUTTON_LTHUMB_MINMAG | GAMEPAD_BUTTON_LTHUMB_MAXMAG | GAMEPAD_BUTTON_LSTICK_DOWN));
    EXPECT_TRUE(pad.fButtonUp(GAMEPAD_BUTTON_A));
}

TEST_F(tGamepadTest, DownUpHeldAndMasks)
{
    tGamepad& pad = fPlug(0);
    fFrame(pad, GAMEPAD_BUTTON_A);
    EXPECT_TRUE(pad.fButtonDown(GAMEPAD_BUTTON_A));
    fFrame(pad, GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_B);
    EXPECT_FALSE(pad.fButtonDown(GAMEPAD_BUTTON_A));
    EXPECT_TRUE(pad.fButtonDown(GAMEPAD_BUTTON_B));
    // One of the two was held before: no down for the pair.
    EXPECT_FALSE(pad.fButtonDown(GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_B));
    // The answer is the held part of the mask, not a yes or no: X is asked for but up, so only the
    // A bit comes back.
    EXPECT_EQ(pad.fButtonHeld(GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_X), u32(GAMEPAD_BUTTON_A));
    // The count is of frames before the current one. A was read down in two frames, so 1 holds and
    // 2 does not; B went down just now and passes only with the negative count.
    EXPECT_TRUE(pad.fButtonHeldFor(GAMEPAD_BUTTON_A, 1));
    EXPECT_FALSE(pad.fButtonHeldFor(GAMEPAD_BUTTON_A, 2));
    EXPECT_TRUE(pad.fButtonHeldFor(GAMEPAD_BUTTON_B, -1));
    fFrame(pad, 0);
    EXPECT_TRUE(pad.fButtonUp(GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_B));
}

TEST_F(tGamepadTest, ConsumedButtonHiddenUntilReadReleased)
{
    tGamepad& pad = fPlug(0);
    fFrame(pad, GAMEPAD_BUTTON_A);
    // Consuming hides a button that is still physically down. The hold goes on in the following
    // frames, yet it must show neither as held nor as a fresh press nor as a release.
    pad.fConsumeButtons(GAMEPAD_BUTTON_A);
    EXPECT_EQ(pad.fButtonHeld(GAMEPAD_BUTTON_A), 0u);
    EXPECT_FALSE(pad.fButtonDown(GAMEPAD_BUTTON_A));
    fFrame(pad, GAMEPAD_BUTTON_A);
    EXPECT_EQ(pad.fButtonHeld(GAMEPAD_BUTTON_A), 0u);
    EXPECT_FALSE(pad.fButtonUp(GAMEPAD_BUTTON_A));
    {
        // Frames without a read do not end the consumption.
        tScopedDevVar requireFocus("Input_Gamepad_RequireFocus", "true");
        pad.fUpdate(0.1f, false);
    }
    fFrame(pad, GAMEPAD_BUTTON_A);
    EXPECT_EQ(pad.fButtonHeld(GAMEPAD_BUTTON_A), 0u);
    EXPECT_FALSE(pad.fButtonDown(GAMEPAD_BUTTON_A));
    // A read that finds A up ends the consumption, so the press in the next frame counts as new.
    fFrame(pad, 0);
    fFrame(pad, GAMEPAD_BUTTON_A);
    EXPECT_TRUE(pad.fButtonDown(GAMEPAD_BUTTON_A));
}

TEST_F(tGamepadTest, DirectionPrefersNewDpadThenStick)
{
    tGamepad& pad = fPlug(0);
    // The stick points fully up in both frames. The D-pad wins while its press is new; once it is
    // merely held, the stick decides.
    fFrame(pad, GAMEPAD_BUTTON_DPAD_LEFT, 0, 32767);
    EXPECT_EQ(pad.fDirection(), GAMEPAD_DIRECTION_LEFT);
    fFrame(pad, GAMEPAD_BUTTON_DPAD_LEFT, 0, 32767);
    EXPECT_EQ(pad.fDirection(), GAMEPAD_DIRECTION_UP);
    // An exact diagonal favours neither axis and gives no direction, whereas (-30000, 10000) lies
    // close enough to the left axis to count.
    fFrame(pad, 0, 20000, 20000);
    EXPECT_EQ(pad.fDirection(), GAMEPAD_DIRECTION_NONE);
    fFrame(pad, 0, -30000, 10000);
    EXPECT_EQ(pad.fDirection(), GAMEPAD_DIRECTION_LEFT);
}

// A trigger passes only above the threshold, unchanged.
TEST_F(tGamepadTest, TriggersPassAboveTheThreshold)
{
    const tScopedDevVar threshold("Input_Gamepad_Config_TriggerThresh", "30");
    tGamepad& pad = fPlug(0);
    XInput::tGamepad raw;
    // The threshold itself is still blocked: 30 reads as 0, while 31 comes through as 31 and is
    // not rescaled to start from 1. The synthetic trigger buttons follow the same limit.
    raw.mLeftTrigger = 30;
    raw.mRightTrigger = 31;
    XInput::Test::fSetGamepad(0, raw);
    pad.fUpdate(1.0f / 60.0f, true);
    EXPECT_EQ(pad.fState().mLeftTrigger, 0);
    EXPECT_EQ(pad.fState().mRightTrigger, 31);
    EXPECT_EQ(pad.fState().mButtons & u32(GAMEPAD_BUTTON_LTRIGGER), 0u);
    EXPECT_NE(pad.fState().mButtons & u32(GAMEPAD_BUTTON_RTRIGGER), 0u);
}

TEST_F(tGamepadTest, UnpluggedPadWaitsWhileScanNoticesAtOnce)
{
    tGamepad& pad = fPlug(1);
    fFrame(pad, GAMEPAD_BUTTON_A);
    EXPECT_TRUE(pad.fConnected());
    XInput::Test::fSetConnected(1, false);
    // The scan's result tells whether anything changed, so the second scan in a row answers false.
    EXPECT_TRUE(tGamepad::fScanDevices());
    EXPECT_FALSE(pad.fConnected());
    EXPECT_FALSE(tGamepad::fScanDevices());

    // Taken after the scans, so that the differences below count only the queries made by
    // `fUpdate`.
    const u32 before = XInput::Test::fGetStateCalls(1);
    pad.fUpdate(1.0f, true); // asks, finds nothing, waits 5 s
    EXPECT_EQ(XInput::Test::fGetStateCalls(1), before + 1);
    EXPECT_TRUE(pad.fButtonUp(GAMEPAD_BUTTON_A));
    // Five updates of one second use up the wait without a query. The update after them asks again
    // and finds the pad by itself, with no scan.
    for (int second = 0; second < 5; ++second)
    {
        pad.fUpdate(1.0f, true);
    }
    EXPECT_EQ(XInput::Test::fGetStateCalls(1), before + 1);
    XInput::Test::fSetConnected(1, true);
    pad.fUpdate(1.0f, true);
    EXPECT_EQ(XInput::Test::fGetStateCalls(1), before + 2);
    EXPECT_TRUE(pad.fConnected());
}

TEST_F(tGamepadTest, RumbleReachesTheMotors)
{
    tGamepad& pad = fPlug(3);
    pad.fRumble().fBuzz(1.0f);
    fFrame(pad, 0);
    EXPECT_EQ(XInput::Test::fLastVibration(3).mLeftMotorSpeed, 65535);
    pad.fRumble().fSetConstant(0.5f);
    {
        // The switch has to send an explicit zero while a strength is set; merely skipping the
        // call would leave the motor at its last speed.
        tScopedDevVar noRumble("Input_Gamepad_Debug_NoRumble", "true");
        fFrame(pad, 0);
        EXPECT_EQ(XInput::Test::fLastVibration(3).mLeftMotorSpeed, 0);
    }
    // floor(0.5 × 65535 + 0.5)
    pad.fRumble().fReset();
    tGamepad& other = fPlug(2);
    other.fRumble().fSetConstant(0.5f);
    fFrame(other, 0);
    // 0.5 × 65535 is 32767.5, and adding 0.5 before the floor gives 32768.
    EXPECT_EQ(XInput::Test::fLastVibration(2).mRightMotorSpeed, 32768);
}

TEST_F(tGamepadTest, StatusLine)
{
    fPlug(0);
    fPlug(1);
    tGamepad& pad = fPlug(2);
    fFrame(pad, GAMEPAD_BUTTON_X);
    fFrame(pad, GAMEPAD_BUTTON_X | GAMEPAD_BUTTON_A);
    tFixedStringN<256> text;
    pad.fDumpStatus(text);
    // V marks the button that went down in the latest read and = the one held since before. The
    // null gamepad has no slot and prints a question mark for it.
    EXPECT_EQ(std::string(text.fCStr()), "[2] = { CONNECTED    Id=null } VA =X");
    tFixedStringN<256> null;
    tGamepad::fNull().fDumpStatus(null);
    EXPECT_EQ(std::string(null.fCStr()), "[?] = { disconnected Id=null }");
}

TEST(tGamepadRing, CapacityAndOldestDropped)
{
    tRefCounterPtr<tGamepad> pad = tGamepad::fCreateDefault();
    for (u32 i = 1; i <= 13; ++i)
    {
        tGamepadState state;
        state.mButtons = i;
        pad->fPushState(state);
    }
    // Index 0 is the newest state. After thirteen pushes, index 11 holds the second one.
    EXPECT_EQ(pad->fState(0).mButtons, 13u);
    EXPECT_EQ(pad->fState(11).mButtons, 2u);
    pad->fSetCapacity(3);
    EXPECT_EQ(pad->fHistorySize(), 3u);
    EXPECT_EQ(pad->fState(0).mButtons, 13u);
    EXPECT_EQ(pad->fState(2).mButtons, 11u);
    // Two states are the minimum, since a press or release is found by comparing neighbours; a
    // request for 1 is raised to 2. Growing again keeps what is left and reads zeros beyond it.
    pad->fSetCapacity(1);
    EXPECT_EQ(pad->fHistorySize(), 2u);
    EXPECT_EQ(pad->fState(1).mButtons, 12u);
    pad->fSetCapacity(4);
    EXPECT_EQ(pad->fState(1).mButtons, 12u);
    EXPECT_EQ(pad->fState(3).mButtons, 0u);
}

TEST(tGamepadNames, LookUps)
{
    EXPECT_EQ(tGamepad::fButtonsFromName(tStringPtr("DPADUP")), 1u);
    EXPECT_EQ(tGamepad::fButtonsFromName(tStringPtr("DPAD_UP")), 0u);
    EXPECT_EQ(tGamepad::fNameFromButtons(0x20000), tStringPtr("LTRIGGER"));
    EXPECT_EQ(tGamepad::fNameFromButtons(0x3), tStringPtr(""));
    // The index is a place in the button table, not a bit number: 0x1000 is bit 12 but index 2. A
    // mask of two buttons has neither a name nor an index.
    EXPECT_EQ(tGamepad::fIndexFromButtons(0x1000), 2);
    EXPECT_EQ(tGamepad::fIndexFromButtons(0x1000 | 0x2000), -1);
    EXPECT_EQ(tGamepad::fButtonsFromIndex(27), 0x20000000u);
    EXPECT_EQ(tGamepad::fButtonsFromIndex(28), 0u);
}

TEST(tGamepadNull, AnswersZeros)
{
    tGamepad& null = tGamepad::fNull();
    // The null gamepad is kept out of the list, so a loop over all gamepads does not meet it.
    EXPECT_EQ(tGamepad::fAllGamepads().fFind(&null), nullptr);
    EXPECT_EQ(null.fButtonHeld(0xFFFFFFFF), 0u);
    EXPECT_FALSE(null.fButtonDown(0xFFFFFFFF));
    EXPECT_EQ(null.fDirection(), GAMEPAD_DIRECTION_NONE);
    EXPECT_FALSE(null.fConnected());
    EXPECT_EQ(null.fHistorySize(), tGamepad::cHistorySize);
}
} // namespace
} // namespace Ekr
