#pragma once

// The fly-in screen of a level ("gui/flash/ingameflyinroot.swf", root object tInGameRoot): the
// caption of a scripted camera path at a level's start or between its phases, with a skip
// button when the path may be skipped. The game's data store holds one for the life of a level
// (not in the front end) and ticks it while the scene graph is not paused. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/controls/tBaseInGameMenu.hpp"

namespace Gav
{
class tInGameFlyInRoot : public Ekr::tRefCounter, public tBaseInGameMenu
{
public:
    static constexpr const char* cMoviePath = "gui/flash/ingameflyinroot.swf";
    static constexpr Ekr::s32 cLayer = 2;

    tInGameFlyInRoot() : tBaseInGameMenu(cLayer) {}

    // Loads the movie under the HUD root unless one is loaded.
    void fLoad();
    void fShowFlyInText() { fCall("tInGameRoot.fShowFlyInText", false, 0); }
    void fHideFlyInText() { fCall("tInGameRoot.fHideFlyInText", false, 0); }
    void fSetIsVisibleSkipButton(bool visible) { fCall("tInGameRoot.fSetIsVisibleSkipButton", visible, 1); }
    // The frame's input to the movie.
    void fTick() { fRelayInput(); }

private:
    // A call with no argument or with one boolean; nothing while no movie is loaded.
    void fCall(const char* path, bool flag, Ekr::u32 count);
};
using tInGameFlyInRootPtr = Ekr::tRefCounterPtr<tInGameFlyInRoot>;
} // namespace Gav
