#pragma once

// The pause screen of a level ("gui/flash/pausegameroot.swf"), on its own canvas beside the
// HUD. It opens itself when a bound player presses the pause input, pausing the game unless the
// match is online, and the movie ("closePauseMenu") or the end of the match closes it. It also
// passes the tilt-shift camera's notices to its movie. The game's data store holds one for the
// life of a level (not in the front end). Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/controls/tBaseInGameMenu.hpp"

namespace Gav
{
class tPauseMenu : public Ekr::tRefCounter, public tBaseInGameMenu
{
public:
    static constexpr const char* cMoviePath = "gui/flash/pausegameroot.swf";
    static constexpr Ekr::s32 cLayer = 4;
    // The pause input: the menus' pause (MENU_PAUSE, action 3) of the UI control profile (6),
    // Esc on the keyboard and Start on a gamepad by default.
    static constexpr Ekr::u32 cPauseProfile = 6;
    static constexpr Ekr::u32 cPauseAction = 3;

    tPauseMenu() : tBaseInGameMenu(cLayer) {}

    // Loads the movie, hidden, unless one is loaded.
    void fLoadMovie();
    // Shows or hides the screen: nothing when it is so already; offline the game pauses or
    // resumes with it; showing tells the movie "fPauseToggle" 1.
    void fSetShown(bool shown);
    bool fShown() const noexcept { return mShown; }
    // Relays the frame's input; opens the screen on the pause input unless a bound player has
    // tilt-shift disabled or the game is paused already.
    void fTick(Ekr::f32 seconds);
    void fTiltShiftCamActivated() { fCallMovie("tInGameRoot.fTiltShiftCamActivated"); }
    void fTiltShiftCamDeactivated() { fCallMovie("tInGameRoot.fTiltShiftCamDeactivated"); }

private:
    void fCallMovie(const char* path, const Platform::Flash::tArgument* arguments = nullptr,
                    Ekr::u32 count = 0);

    bool mShown = false;
};
using tPauseMenuPtr = Ekr::tRefCounterPtr<tPauseMenu>;
} // namespace Gav
