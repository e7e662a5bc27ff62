// The reader of a window test's virtual pads: only development programs link it.

#include "platform/xinput/TestPads.hpp"

#include "platform/kernel/Environment.hpp"
#include "platform/xinput/XInput.hpp"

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

namespace Platform::XInput::TestPads
{
#ifdef GAV_WITH_SDL2
namespace
{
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
} // namespace

void fStartFromEnvironment() noexcept
{
    if (std::string commands; fEnvironmentVariable(cTestPadsVariable, commands) && !commands.empty() &&
                              !Test::fDriveVirtualPads(commands.c_str()))
    {
        std::fprintf(stderr, "Test pads: %s names \"%s\", which cannot be read\n", cTestPadsVariable,
                     commands.c_str());
    }
}

bool fOpen(const char* path) noexcept
{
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
}

// The commands appended to the file since it was last read, each whole line applied.
void fPump() noexcept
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

void fReset() noexcept
{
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
}
#else
// Without SDL there are no virtual pads.
void fStartFromEnvironment() noexcept {}

bool fOpen(const char*) noexcept
{
    return false;
}

void fPump() noexcept {}

void fReset() noexcept {}
#endif
} // namespace Platform::XInput::TestPads
