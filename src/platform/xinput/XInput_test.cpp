#include "platform/xinput/XInput.hpp"

#include <gtest/gtest.h>

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform::XInput
{
namespace
{
TEST(XInput, ScriptedPadsAreReadAndSlotsOutOfRangeAreNotConnected)
{
    XInput::Test::fReset();
    tState state;
    EXPECT_EQ(fGetState(0, state), cErrorDeviceNotConnected);
    XInput::Test::fSetConnected(2, true);
    XInput::Test::fSetGamepad(2, {0x1000, 0, 255, 0, 100, 0, -100});
    ASSERT_EQ(fGetState(2, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0x1000);
    EXPECT_EQ(state.mGamepad.mRightTrigger, 255);
    EXPECT_EQ(fGetState(cMaxControllers, state), cErrorDeviceNotConnected);
    XInput::Test::fReset();
}

#ifdef GAV_WITH_SDL2
// SDL's virtual game controllers plugged in and out while the slots are read: a pad keeps its
// slot, a slot whose pad left stays empty rather than taking a pad another slot holds, and the
// next pad plugged in fills it.
TEST(XInput, SdlControllersComeAndGoSlotBySlot)
{
    ASSERT_TRUE(fUseSdlControllers());
    const auto plug = []
    {
        return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    };
    const auto connected = []
    {
        tState state;
        std::uint32_t slots = 0;
        for (std::uint32_t slot = 0; slot < cMaxControllers; ++slot)
        {
            slots |= fGetState(slot, state) == 0 ? 1u << slot : 0u;
        }
        return slots;
    };
    const int first = plug();
    const int second = plug();
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_GE(second, 0) << SDL_GetError();
    EXPECT_EQ(connected(), 0b11u);

    // The second pad's A button shows in slot 1 only.
    SDL_Joystick* const pad = SDL_JoystickOpen(second);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    tState state;
    ASSERT_EQ(fGetState(1, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0x1000);
    ASSERT_EQ(fGetState(0, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0);

    // The first pad leaves: slot 0 is empty, not a second view of the pad in slot 1.
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
    EXPECT_EQ(connected(), 0b10u);
    ASSERT_EQ(fGetState(1, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0x1000);

    // A new pad fills the empty slot.
    ASSERT_GE(plug(), 0);
    EXPECT_EQ(connected(), 0b11u);
    ASSERT_EQ(fGetState(0, state), 0u);
    EXPECT_EQ(state.mGamepad.mButtons, 0);
    XInput::Test::fReset();
    while (SDL_NumJoysticks() > 0)
    {
        SDL_JoystickDetachVirtual(0);
        SDL_JoystickUpdate();
    }
}
#endif
} // namespace
} // namespace Platform::XInput
