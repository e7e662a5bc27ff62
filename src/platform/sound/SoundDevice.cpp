#include "platform/sound/SoundDevice.hpp"

#include "platform/sound/SoundEngine.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

#ifdef GAV_WITH_SDL2
#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#endif

namespace Platform::Sound::Device
{
namespace
{
enum class eKind : std::uint8_t
{
    cNone,
    cSdl,
    cTest
};

// The test device: its queue, what it played, and how much of the queue it took.
struct tTestDevice
{
    std::mutex mMutex;
    std::deque<std::int16_t> mQueue;
    std::vector<std::int16_t> mPlayed;
    std::uint64_t mTaken = 0;
};

eKind gKind = eKind::cNone;
std::uint64_t gQueuedFrames = 0;

tTestDevice& fTest()
{
    // Never destroyed: the engine may close it at exit.
    static auto* device = new tTestDevice;
    return *device;
}

#ifdef GAV_WITH_SDL2
SDL_AudioDeviceID gDevice = 0;
constexpr Uint32 cBytesPerFrame = cChannels * sizeof(std::int16_t);

// The ALSA library prints lines of its own on standard error ("ALSA lib confmisc.c:855:
// (parse_card) cannot find card '0'", ...) while SDL's alsa driver looks for a device that is
// not there. Its error handler keeps them here instead: the first one says why no device opened.
std::mutex gAlsaMutex;
std::string gAlsaFirstLine;

void fKeepAlsaLine(const char*, int, const char*, int, const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::lock_guard lock(gAlsaMutex);
    if (gAlsaFirstLine.empty())
    {
        gAlsaFirstLine = text;
    }
}

// Sets the handler in the ALSA library SDL loads (the same one: it is found by the same name),
// once; the library stays loaded for the handler's sake. Without ALSA there is nothing to quiet.
void fQuietAlsa() noexcept
{
    static const bool quiet = []
    {
        void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        void* const symbol = library != nullptr ? dlsym(library, "snd_lib_error_set_handler") : nullptr;
        if (symbol == nullptr)
        {
            return false;
        }
        using tHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        int (*setHandler)(tHandler) = nullptr;
        std::memcpy(&setHandler, &symbol, sizeof(setHandler));
        return setHandler(&fKeepAlsaLine) == 0;
    }();
    static_cast<void>(quiet);
}

// The first line ALSA kept since the last call, cleared.
std::string fTakeAlsaLine()
{
    std::lock_guard lock(gAlsaMutex);
    std::string line;
    line.swap(gAlsaFirstLine);
    return line;
}

// Why the open failed, for the player first: a machine without sound cards (no /dev/snd) says
// so; SDL's reason follows, with ALSA's where it gave one.
std::string fOpenError()
{
    std::error_code ignored;
    const bool noCards = !std::filesystem::exists("/dev/snd", ignored);
    std::string error = SDL_GetError();
    if (const std::string alsa = fTakeAlsaLine(); !alsa.empty() && !noCards)
    {
        error += " (ALSA: " + alsa + ")";
    }
    return noCards ? "this machine has no sound card (SDL: " + error + ")" : error;
}
#endif
} // namespace

void fOpenTest() noexcept
{
    fClose();
    tTestDevice& test = fTest();
    std::lock_guard lock(test.mMutex);
    test.mQueue.clear();
    test.mTaken = 0;
    gKind = eKind::cTest;
    gQueuedFrames = 0;
}

bool fIsOpen() noexcept
{
    return gKind != eKind::cNone;
}

bool fHasOwnClock() noexcept
{
    return gKind == eKind::cSdl;
}

void fAdvanceTest(std::uint32_t frames) noexcept
{
    tTestDevice& test = fTest();
    std::lock_guard lock(test.mMutex);
    if (gKind != eKind::cTest)
    {
        return;
    }
    const std::size_t from = std::min<std::size_t>(test.mQueue.size(), std::size_t(frames) * cChannels);
    test.mPlayed.insert(test.mPlayed.end(), test.mQueue.begin(), test.mQueue.begin() + std::ptrdiff_t(from));
    test.mQueue.erase(test.mQueue.begin(), test.mQueue.begin() + std::ptrdiff_t(from));
    test.mPlayed.resize(test.mPlayed.size() + std::size_t(frames) * cChannels - from, 0);
    test.mTaken += from / cChannels;
}

std::vector<std::int16_t> fTakeTestPlayed() noexcept
{
    tTestDevice& test = fTest();
    std::lock_guard lock(test.mMutex);
    std::vector<std::int16_t> played;
    played.swap(test.mPlayed);
    return played;
}

#ifdef GAV_WITH_SDL2
bool fBuilt() noexcept
{
    return true;
}

bool fOpen(const std::string& driver, std::string& opened, std::string& error) noexcept
{
    fClose();
    fQuietAlsa();
    fTakeAlsaLine();
    // The audio part of SDL alone, on the driver asked for: nothing else of SDL is needed to
    // play, and the window layer starts its own part when it is used.
    if (SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) != 0)
    {
        error = fOpenError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = int(cSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(cChannels);
    // 512 frames (about 11 ms) a device period: well inside the engine's queue.
    wanted.samples = 512;
    // No changes allowed: SDL converts to whatever the device takes.
    SDL_AudioSpec obtained{};
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (gDevice == 0)
    {
        error = fOpenError();
        SDL_AudioQuit();
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    opened = name != nullptr ? name : "";
    gKind = eKind::cSdl;
    gQueuedFrames = 0;
    // It plays from here on: silence while its queue is dry, so that its clock always runs.
    SDL_PauseAudioDevice(gDevice, 0);
    return true;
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
#endif

std::uint64_t fPlayedFrames() noexcept
{
    switch (gKind)
    {
        case eKind::cTest:
        {
            tTestDevice& test = fTest();
            std::lock_guard lock(test.mMutex);
            return test.mTaken;
        }
        case eKind::cSdl:
#ifdef GAV_WITH_SDL2
        {
            const std::uint64_t waiting = SDL_GetQueuedAudioSize(gDevice) / cBytesPerFrame;
            return gQueuedFrames - std::min(waiting, gQueuedFrames);
        }
#endif
        case eKind::cNone:
            break;
    }
    return 0;
}

void fQueue(const std::int16_t* samples, std::size_t count) noexcept
{
    switch (gKind)
    {
        case eKind::cTest:
        {
            tTestDevice& test = fTest();
            std::lock_guard lock(test.mMutex);
            test.mQueue.insert(test.mQueue.end(), samples, samples + count);
            break;
        }
        case eKind::cSdl:
#ifdef GAV_WITH_SDL2
            SDL_QueueAudio(gDevice, samples, Uint32(count * sizeof(std::int16_t)));
#endif
            break;
        case eKind::cNone:
            return;
    }
    gQueuedFrames += count / cChannels;
}

void fClose() noexcept
{
#ifdef GAV_WITH_SDL2
    if (gKind == eKind::cSdl)
    {
        SDL_CloseAudioDevice(gDevice);
        gDevice = 0;
        SDL_AudioQuit();
    }
#endif
    if (gKind == eKind::cTest)
    {
        tTestDevice& test = fTest();
        std::lock_guard lock(test.mMutex);
        test.mQueue.clear();
    }
    gKind = eKind::cNone;
    gQueuedFrames = 0;
}
} // namespace Platform::Sound::Device
