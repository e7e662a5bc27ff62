// The game program.

#include "game/app/tGameApp.hpp"

#include "engine/base/debug/Log.hpp"
#include "platform/window/Window.hpp"

#include <cstdio>

namespace
{
// Every log line reaches standard error, whatever other outputs the game adds.
void fWriteToStandardError(const char* line) noexcept
{
    std::fputs(line, stderr);
}
} // namespace

int main(int argc, char** argv)
{
    Ekr::fAddLogOutput(&fWriteToStandardError);
    // Ctrl-C or a termination request closes the window, ending the game in order.
    Platform::fCloseOnTerminationSignals();
    return Ekr::fApplicationMain(new Gav::tGameApp, argc, argv);
}
