/*
 * Answers controller state and vibration calls from a fixed table of slots, one for each user
 * index. A slot is filled either by SDL's game controllers or by the values the Test functions put
 * there, and gSdl decides which. With SDL in use, each state call for a valid index first
 * refreshes that slot from the devices and then copies it out, so pads come and go only as slots
 * are read. The table has no lock, so calls must not overlap.
 */
#include "platform/xinput/XInput.hpp"

#include "platform/xinput/TestPads.hpp"

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform::XInput
{
namespace
{
// What one user index holds between calls. The call counts and the last vibration are kept for
// unconnected slots too, so that tests can ask for them.
struct tSlot
{
    bool mConnected = false;
    std::uint32_t mPacket = 0;
    tGamepad mGamepad;
    tVibration mVibration;
    std::uint32_t mGetCalls = 0;
    std::uint32_t mSetCalls = 0;
#ifdef GAV_WITH_SDL2
    // Owned by the slot: opened in fReadSdl, closed there once the pad is detached or in
    // Test::fReset. Null means that the slot holds no SDL pad.
    SDL_GameController* mController = nullptr;
#endif
};

tSlot gSlots[cMaxControllers];
// True while the controller subsystem started by fUseSdlControllers is up; without SDL in the
// build it stays false.
bool gSdl = false;

#ifdef GAV_WITH_SDL2
// SDL's sticks grow downwards; XInput's grow upwards.
std::int16_t fFlipAxis(std::int16_t value) noexcept
{
    // Negating -32768 gives 32768, one more than 16 bits hold, so that end becomes 32767; 32767
    // becomes -32767.
    return static_cast<std::int16_t>(value == -32768 ? 32767 : -value);
}

// Compares instance ids because a device index shifts as pads come and go, while an instance id
// stays with its pad as long as it is plugged in.
bool fHeldByAnotherSlot(std::uint32_t index, SDL_JoystickID joystick) noexcept
{
    for (std::uint32_t other = 0; other < cMaxControllers; ++other)
    {
        SDL_GameController* const held = gSlots[other].mController;
        if (other != index && held != nullptr &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(held)) == joystick)
        {
            return true;
        }
    }
    return false;
}

// Whether a slot below this one holds no controller.
bool fLowerSlotEmpty(std::uint32_t index) noexcept
{
    // Slot 0 has none below it and may always take a pad; slot 1 gets one only after a reading of
    // slot 0 has filled that slot.
    for (std::uint32_t lower = 0; lower < index; ++lower)
    {
        if (gSlots[lower].mController == nullptr)
        {
            return true;
        }
    }
    return false;
}

void fReadSdl(std::uint32_t index, tSlot& slot) noexcept
{
    // Commands come before the update, and the update before the attached check, so that this
    // reading already works on the changed devices. A pad found detached is closed first, which
    // lets the same reading put another in its place.
    TestPads::fPump();
    SDL_GameControllerUpdate();
    if (slot.mController != nullptr && !SDL_GameControllerGetAttached(slot.mController))
    {
        SDL_GameControllerClose(slot.mController);
        slot.mController = nullptr;
    }
    // An empty slot takes the first game controller that no other slot holds, so that a pad
    // plugged in later fills the slot a pad left and never shows in two slots. Only the lowest
    // empty slot takes one: a pad that comes while a higher slot is read (its reading pumps the
    // test pads' commands and SDL's devices) waits for the lower slot's next reading, so that
    // the slot a pad fills never hangs on which slot's reading first saw it.
    if (slot.mController == nullptr && !fLowerSlotEmpty(index))
    {
        for (int joystick = 0; joystick < SDL_NumJoysticks(); ++joystick)
        {
            if (SDL_IsGameController(joystick) &&
                !fHeldByAnotherSlot(index, SDL_JoystickGetDeviceInstanceID(joystick)))
            {
                // A failed open leaves null: the slot reads as unconnected and the next reading
                // tries again.
                slot.mController = SDL_GameControllerOpen(joystick);
                break;
            }
        }
    }
    // Replaces whatever Test::fSetConnected had set.
    slot.mConnected = slot.mController != nullptr;
    if (!slot.mConnected)
    {
        return;
    }
    SDL_GameController* const pad = slot.mController;
    // Pairs each SDL button with its bit in mButtons; A held with the pad's up direction gives
    // 0x1000 | 0x1 = 0x1001.
    const struct
    {
        SDL_GameControllerButton mButton;
        std::uint16_t mBit;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x1},        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x2},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x4},      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x8},
        {SDL_CONTROLLER_BUTTON_START, 0x10},         {SDL_CONTROLLER_BUTTON_BACK, 0x20},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x40},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x80},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000},           {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},           {SDL_CONTROLLER_BUTTON_Y, 0x8000},
    };
    tGamepad state;
    for (const auto& button : buttons)
    {
        if (SDL_GameControllerGetButton(pad, button.mButton) != 0)
        {
            state.mButtons = static_cast<std::uint16_t>(state.mButtons | button.mBit);
        }
    }
    // SDL's triggers run 0 to 32767.
    state.mLeftTrigger =
        static_cast<std::uint8_t>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 128);
    // Dividing by 128 brings the range into a byte: 32767 gives 255, and anything below 128 gives
    // 0.
    state.mRightTrigger =
        static_cast<std::uint8_t>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 128);
    state.mThumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.mThumbLY = fFlipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.mThumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state.mThumbRY = fFlipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    slot.mGamepad = state;
}
#endif
} // namespace

std::uint32_t fGetState(std::uint32_t userIndex, tState& state) noexcept
{
    // Cleared first, so a failed call leaves a neutral state and not the caller's old one.
    state = tState{};
    if (userIndex >= cMaxControllers)
    {
        return cErrorDeviceNotConnected;
    }
    tSlot& slot = gSlots[userIndex];
    ++slot.mGetCalls;
#ifdef GAV_WITH_SDL2
    if (gSdl)
    {
        fReadSdl(userIndex, slot);
    }
#endif
    if (!slot.mConnected)
    {
        return cErrorDeviceNotConnected;
    }
    // Rises with every successful call, even when the pad has not changed, so an equal number
    // never marks an unchanged state.
    state.mPacketNumber = ++slot.mPacket;
    state.mGamepad = slot.mGamepad;
    return 0;
}

std::uint32_t fSetState(std::uint32_t userIndex, const tVibration& vibration) noexcept
{
    if (userIndex >= cMaxControllers)
    {
        return cErrorDeviceNotConnected;
    }
    tSlot& slot = gSlots[userIndex];
    ++slot.mSetCalls;
    // Recorded before the connection check, so fLastVibration also shows what was sent to an
    // unconnected slot.
    slot.mVibration = vibration;
    if (!slot.mConnected)
    {
        return cErrorDeviceNotConnected;
    }
#ifdef GAV_WITH_SDL2
    if (gSdl && slot.mController != nullptr)
    {
        // The rumble lasts 100 milliseconds; a longer one needs repeated calls.
        SDL_GameControllerRumble(slot.mController, vibration.mLeftMotorSpeed, vibration.mRightMotorSpeed,
                                 100);
    }
#endif
    return 0;
}

bool fUseSdlControllers(bool testPads) noexcept
{
#ifdef GAV_WITH_SDL2
    // Once started, further calls just return true, and their testPads has no effect. After a
    // failed start the next call tries again.
    if (!gSdl && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    {
        gSdl = true;
        // A window test's own pads, where it asked for them in a development program.
        if (testPads)
        {
            TestPads::fStartFromEnvironment();
        }
    }
    return gSdl;
#else
    (void)testPads;
    return gSdl;
#endif
}

namespace Test
{
bool fDriveVirtualPads(const char* path) noexcept
{
    return gSdl && path != nullptr && TestPads::fOpen(path);
}

// Unplugging clears the buttons and axes, so a later reconnection starts neutral; packet number,
// vibration and counts stay.
void fSetConnected(std::uint32_t userIndex, bool connected) noexcept
{
    if (userIndex < cMaxControllers)
    {
        gSlots[userIndex].mConnected = connected;
        if (!connected)
        {
            gSlots[userIndex].mGamepad = tGamepad{};
        }
    }
}

// Does not connect the slot: fGetState reports these values only once fSetConnected has.
void fSetGamepad(std::uint32_t userIndex, const tGamepad& gamepad) noexcept
{
    if (userIndex < cMaxControllers)
    {
        gSlots[userIndex].mGamepad = gamepad;
    }
}

tVibration fLastVibration(std::uint32_t userIndex) noexcept
{
    return userIndex < cMaxControllers ? gSlots[userIndex].mVibration : tVibration{};
}

std::uint32_t fGetStateCalls(std::uint32_t userIndex) noexcept
{
    return userIndex < cMaxControllers ? gSlots[userIndex].mGetCalls : 0;
}

std::uint32_t fSetStateCalls(std::uint32_t userIndex) noexcept
{
    return userIndex < cMaxControllers ? gSlots[userIndex].mSetCalls : 0;
}

void fReset() noexcept
{
    for (tSlot& slot : gSlots)
    {
#ifdef GAV_WITH_SDL2
        if (slot.mController != nullptr)
        {
            // Closed before the slot is overwritten, which would lose the only pointer to it.
            SDL_GameControllerClose(slot.mController);
        }
#endif
        slot = tSlot{};
    }
#ifdef GAV_WITH_SDL2
    // The virtual pads leave, and no more commands are read.
    TestPads::fReset();
#endif
}

void fUseScriptedPads() noexcept
{
    // The slots must let go of their controllers while the subsystem is still running, so the
    // reset comes before the quit.
    fReset();
#ifdef GAV_WITH_SDL2
    if (gSdl)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        gSdl = false;
    }
#endif
}
} // namespace Test
} // namespace Platform::XInput
