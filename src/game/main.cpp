// The game program.

#include "game/app/tGameApp.hpp"

#include "engine/base/debug/Log.hpp"
#include "platform/gfx/D3d11.hpp"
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
    // The program draws with OpenGL; a GL start that fails is a device that cannot be made.
    Platform::D3d11::fSetBackEnd(Platform::D3d11::eBackEnd::cOpenGL);
    return Ekr::fApplicationMain(new Gav::tGameApp, argc, argv);
}
