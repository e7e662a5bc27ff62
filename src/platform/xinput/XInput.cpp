#include "platform/xinput/XInput.hpp"

#include "platform/kernel/Environment.hpp"

#ifdef GAV_WITH_SDL2
#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#endif

namespace Platform::XInput
{
namespace
{
struct tSlot
{
    bool mConnected = false;
    std::uint32_t mPacket = 0;
    tGamepad mGamepad;
    tVibration mVibration;
    std::uint32_t mGetCalls = 0;
    std::uint32_t mSetCalls = 0;
#ifdef GAV_WITH_SDL2
    SDL_GameController* mController = nullptr;
#endif
};

tSlot gSlots[cMaxControllers];
bool gSdl = false;

#ifdef GAV_WITH_SDL2
// SDL's sticks grow downwards; XInput's grow upwards.
std::int16_t fFlipAxis(std::int16_t value) noexcept
{
    return static_cast<std::int16_t>(value == -32768 ? 32767 : -value);
}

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
    for (std::uint32_t lower = 0; lower < index; ++lower)
    {
        if (gSlots[lower].mController == nullptr)
        {
            return true;
        }
    }
    return false;
}

// A window test's virtual pads and the file their commands come from.
struct tVirtualPads
{
    int mFile = -1;
    // The line read so far, and whether it has grown too long to be one.
    std::string mPending;
    bool mSkipping = false;
    // Each pad plugged in, by its number; null once unplugged.
    std::vector<SDL_Joystick*> mPads;
    // The lines told as ignored so far.
    std::uint32_t mIgnoredTold = 0;
};
tVirtualPads gVirtualPads;
// A line longer than this is no command: dropped.
constexpr std::size_t cLongestCommand = 256;
// What one reading of the slots reads of the file at most, and how many ignored lines are told:
// a file that never ends (a device, a pipe that is fed for ever) neither holds a frame back nor
// floods the log.
constexpr std::size_t cMostBytesAReading = 256 * 1024;
constexpr std::uint32_t cMostIgnoredTold = 32;

SDL_Joystick* fVirtualPad(const std::string& number) noexcept
{
    char* end = nullptr;
    const unsigned long index = std::strtoul(number.c_str(), &end, 10);
    if (number.empty() || *end != 0 || index >= gVirtualPads.mPads.size())
    {
        return nullptr;
    }
    return gVirtualPads.mPads[index];
}

// Applies one command line; false when it is none that can be applied.
bool fApplyPadCommand(const std::string& line)
{
    std::istringstream words(line);
    std::string verb, number, name, value, rest;
    words >> verb >> number >> name >> value;
    const bool more = static_cast<bool>(words >> rest);
    if (verb == "plug" && number.empty())
    {
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                     SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        SDL_Joystick* const pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        if (pad == nullptr)
        {
            std::fprintf(stderr, "Test pads: no virtual pad could be plugged in (%s)\n", SDL_GetError());
            return true;
        }
        gVirtualPads.mPads.push_back(pad);
        std::fprintf(stderr, "Test pad %zu plugged in\n", gVirtualPads.mPads.size() - 1);
        return true;
    }
    SDL_Joystick* const pad = fVirtualPad(number);
    if (pad == nullptr || more)
    {
        return false;
    }
    if (verb == "unplug" && name.empty())
    {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
        {
            if (SDL_JoystickGetDeviceInstanceID(device) == id)
            {
                SDL_JoystickDetachVirtual(device);
                break;
            }
        }
        for (SDL_Joystick*& held : gVirtualPads.mPads)
        {
            held = held == pad ? nullptr : held;
        }
        std::fprintf(stderr, "Test pad %s unplugged\n", number.c_str());
        return true;
    }
    char* end = nullptr;
    const long reading = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != 0)
    {
        return false;
    }
    if (verb == "button" && (reading == 0 || reading == 1))
    {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID ||
            SDL_JoystickSetVirtualButton(pad, button, static_cast<Uint8>(reading)) != 0)
        {
            return false;
        }
    }
    else if (verb == "axis" && reading >= -32768 && reading <= 32767)
    {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (axis == SDL_CONTROLLER_AXIS_INVALID ||
            SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(reading)) != 0)
        {
            return false;
        }
    }
    else
    {
        return false;
    }
    std::fprintf(stderr, "Test pad %s: %s %s %ld\n", number.c_str(), verb.c_str(), name.c_str(), reading);
    return true;
}

// The commands appended to the file since it was last read, each whole line applied.
void fPumpVirtualPads()
{
    if (gVirtualPads.mFile < 0)
    {
        return;
    }
    char bytes[512];
    for (std::size_t taken = 0; taken < cMostBytesAReading; taken += sizeof bytes)
    {
        const ssize_t count = ::read(gVirtualPads.mFile, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
        {
            continue;
        }
        if (count <= 0)
        {
            break;
        }
        for (const char byte : std::string_view(bytes, static_cast<std::size_t>(count)))
        {
            if (byte != '\n')
            {
                // A line too long for a command is dropped up to its end.
                if (gVirtualPads.mPending.size() < cLongestCommand)
                {
                    gVirtualPads.mPending.push_back(byte);
                }
                else
                {
                    gVirtualPads.mSkipping = true;
                }
                continue;
            }
            const std::string& line = gVirtualPads.mPending;
            if (!line.empty() && (gVirtualPads.mSkipping || !fApplyPadCommand(line)) &&
                gVirtualPads.mIgnoredTold < cMostIgnoredTold)
            {
                ++gVirtualPads.mIgnoredTold;
                std::fprintf(stderr, "Test pads: ignored the line \"%s%s\"%s\n", line.c_str(),
                             gVirtualPads.mSkipping ? "..." : "",
                             gVirtualPads.mIgnoredTold == cMostIgnoredTold
                                 ? "; further ignored lines are not told"
                                 : "");
            }
            gVirtualPads.mPending.clear();
            gVirtualPads.mSkipping = false;
        }
    }
}

void fReadSdl(std::uint32_t index, tSlot& slot) noexcept
{
    fPumpVirtualPads();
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
                slot.mController = SDL_GameControllerOpen(joystick);
                break;
            }
        }
    }
    slot.mConnected = slot.mController != nullptr;
    if (!slot.mConnected)
    {
        return;
    }
    SDL_GameController* const pad = slot.mController;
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
    slot.mVibration = vibration;
    if (!slot.mConnected)
    {
        return cErrorDeviceNotConnected;
    }
#ifdef GAV_WITH_SDL2
    if (gSdl && slot.mController != nullptr)
    {
        SDL_GameControllerRumble(slot.mController, vibration.mLeftMotorSpeed, vibration.mRightMotorSpeed,
                                 100);
    }
#endif
    return 0;
}

bool fUseSdlControllers(bool testPads) noexcept
{
#ifdef GAV_WITH_SDL2
    if (!gSdl && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    {
        gSdl = true;
        // A window test's own pads, where it asked for them in a development program.
        if (std::string commands; testPads && fDevelopmentVariable(cTestPadsVariable, commands) &&
                                  !commands.empty() && !Test::fDriveVirtualPads(commands.c_str()))
        {
            std::fprintf(stderr, "Test pads: %s names \"%s\", which cannot be read\n", cTestPadsVariable,
                         commands.c_str());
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
#ifdef GAV_WITH_SDL2
    if (!gSdl || path == nullptr)
    {
        return false;
    }
    const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
    {
        return false;
    }
    // Commands come in a file or a pipe, never from a device.
    struct stat kind = {};
    if (::fstat(file, &kind) != 0 || !(S_ISREG(kind.st_mode) || S_ISFIFO(kind.st_mode)))
    {
        ::close(file);
        return false;
    }
    if (gVirtualPads.mFile >= 0)
    {
        ::close(gVirtualPads.mFile);
    }
    gVirtualPads.mFile = file;
    gVirtualPads.mPending.clear();
    gVirtualPads.mSkipping = false;
    gVirtualPads.mIgnoredTold = 0;
    return true;
#else
    (void)path;
    return false;
#endif
}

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
            SDL_GameControllerClose(slot.mController);
        }
#endif
        slot = tSlot{};
    }
#ifdef GAV_WITH_SDL2
    // The virtual pads leave, and no more commands are read.
    for (std::size_t pad = 0; pad < gVirtualPads.mPads.size(); ++pad)
    {
        if (gVirtualPads.mPads[pad] != nullptr)
        {
            fApplyPadCommand("unplug " + std::to_string(pad));
        }
    }
    if (gVirtualPads.mFile >= 0)
    {
        ::close(gVirtualPads.mFile);
    }
    gVirtualPads = tVirtualPads{};
#endif
}

void fUseScriptedPads() noexcept
{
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
