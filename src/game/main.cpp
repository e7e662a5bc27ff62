// The game program.

#include "game/app/tGameApp.hpp"

#include "platform/window/Window.hpp"

int main(int argc, char** argv)
{
    // Ctrl-C or a termination request closes the window, ending the game in order.
    Platform::fCloseOnTerminationSignals();
    return Ekr::fApplicationMain(new Gav::tGameApp, argc, argv);
}
