#include "platform/sound/SoundDevice.hpp"

#include "platform/sound/SoundEngine.hpp"

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform::Sound::Device
{
#ifdef GAV_WITH_SDL2
namespace
{
SDL_AudioDeviceID gDevice = 0;
bool gPlaying = false;
constexpr Uint32 cBytesPerSecond = cSampleRate * cChannels * sizeof(std::int16_t);
constexpr Uint32 cMaxQueuedBytes = cBytesPerSecond / 4;
// The device starts, and starts again after it ran dry, once this much waits: a twentieth of
// a second, so that a frame that comes a little late is not heard as a gap.
constexpr Uint32 cStartBytes = cBytesPerSecond / 20;
} // namespace

bool fBuilt() noexcept
{
    return true;
}

bool fOpen(const std::string& driver, std::string& opened, std::string& error) noexcept
{
    fClose();
    // The audio part of SDL alone, on the driver asked for: nothing else of SDL is needed to
    // play, and the window layer starts its own part when it is used.
    if (SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = int(cSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(cChannels);
    wanted.samples = 1024;
    // No changes allowed: SDL converts to whatever the device takes.
    SDL_AudioSpec obtained{};
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (gDevice == 0)
    {
        error = SDL_GetError();
        SDL_AudioQuit();
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    opened = name != nullptr ? name : "";
    gPlaying = false;
    return true;
}

void fQueue(const std::int16_t* samples, std::size_t count) noexcept
{
    if (gDevice == 0)
    {
        return;
    }
    const Uint32 queued = SDL_GetQueuedAudioSize(gDevice);
    if (queued > cMaxQueuedBytes)
    {
        return;
    }
    if (gPlaying && queued == 0)
    {
        SDL_PauseAudioDevice(gDevice, 1);
        gPlaying = false;
    }
    const Uint32 bytes = Uint32(count * sizeof(std::int16_t));
    SDL_QueueAudio(gDevice, samples, bytes);
    if (!gPlaying && queued + bytes >= cStartBytes)
    {
        SDL_PauseAudioDevice(gDevice, 0);
        gPlaying = true;
    }
}

void fClose() noexcept
{
    if (gDevice != 0)
    {
        SDL_CloseAudioDevice(gDevice);
        gDevice = 0;
        SDL_AudioQuit();
    }
}
#else
bool fBuilt() noexcept
{
    return false;
}

bool fOpen(const std::string&, std::string&, std::string& error) noexcept
{
    error = "built without SDL2";
    return false;
}

void fQueue(const std::int16_t*, std::size_t) noexcept {}

void fClose() noexcept {}
#endif
} // namespace Platform::Sound::Device
