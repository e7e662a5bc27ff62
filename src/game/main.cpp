// The game program.

#include "game/app/tGameApp.hpp"

#include "engine/base/core/Time.hpp"
#include "engine/base/debug/Log.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "platform/window/Window.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* cCloseFramesVariable = "GAVROLT_HEADLESS_CLOSE_FRAMES";
// "1": frames follow each other at once, each one sixtieth of a second of game time, so that a
// headless run plays seconds of game in a fraction of that; "0" or unset: frames keep real time.
constexpr const char* cFastFramesVariable = "GAVROLT_HEADLESS_FAST_FRAMES";

// Every log line reaches standard error, whatever other outputs the game adds.
void fWriteToStandardError(const char* line) noexcept
{
    std::fputs(line, stderr);
}

// The frames after which the headless window closes: unset leaves it open; otherwise a whole
// number from 1 to 4294967295, digits only. False for anything else, which would otherwise
// leave the game running for ever unnoticed.
bool fReadCloseFrames(const char* text, unsigned long& frames) noexcept
{
    if (text[0] < '0' || text[0] > '9')
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    frames = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0' && frames >= 1 && frames <= 0xFFFFFFFFul;
}
} // namespace

int main(int argc, char** argv)
{
    if (const char* closeFrames = std::getenv(cCloseFramesVariable))
    {
        unsigned long frames = 0;
        if (!fReadCloseFrames(closeFrames, frames))
        {
            std::fprintf(stderr, "gavrolt: %s is \"%s\"; it takes a number of frames from 1 to 4294967295\n",
                         cCloseFramesVariable, closeFrames);
            return 2;
        }
        Platform::fSetHeadlessCloseAfterFrames(static_cast<std::uint32_t>(frames));
    }
    bool fastFrames = false;
    if (const char* fast = std::getenv(cFastFramesVariable))
    {
        if (std::strcmp(fast, "0") != 0 && std::strcmp(fast, "1") != 0)
        {
            std::fprintf(stderr, "gavrolt: %s is \"%s\"; it takes 0 or 1\n", cFastFramesVariable, fast);
            return 2;
        }
        fastFrames = fast[0] == '1';
    }
    Ekr::fAddLogOutput(&fWriteToStandardError);
    // Ctrl-C or a termination request closes the window, ending the game in order.
    Platform::fCloseOnTerminationSignals();
    // The program draws with OpenGL; a GL start that fails is a device that cannot be made.
    Platform::D3d11::fSetBackEnd(Platform::D3d11::eBackEnd::cOpenGL);
    // The game is heard: in builds with SDL2 the sound engine plays its mix on an audio device.
    Platform::Sound::fUseDeviceOutput(true);
    Gav::tGameApp* app = new Gav::tGameApp;
    // The game's clock, read once as a frame starts and once as it ends: every reading moves
    // it on by a sixtieth of a second.
    Ekr::Time::tStamp gameTime = Ekr::Time::fGetStamp();
    if (fastFrames)
    {
        app->fSetClock(
            [&gameTime]
            {
                const Ekr::Time::tStamp now = gameTime;
                gameTime = Ekr::Time::fAddSeconds(gameTime, 1.0f / 60.0f);
                return now;
            });
    }
    const int status = Ekr::fApplicationMain(app, argc, argv);
    if (status != 0)
    {
        std::fprintf(stderr, "%s did not start (exit status %d)\n", Gav::tGameApp::cAppName, status & 0xFF);
    }
    return status;
}
