/*
 * Keeps the movie's drawing, the menu's active state and, offline, the game's pause in step with
 * one shown flag. Both the tick and outside callers change that flag through fSetShown, so the
 * repeat check there guards every path.
 */
#include "game/app/menus/tPauseMenu.hpp"

#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiFunction.hpp"

namespace Gav
{
void tPauseMenu::fLoadMovie()
{
    if (fMovie() != nullptr)
    {
        return;
    }
    fCreate(Ekr::tFilePathPtr(cMoviePath), tMenuServices::fGet().fHudRoot());
    if (Ekr::tFuiPlayer* movie = fMovie())
    {
        // Undrawn from the start to agree with the shown flag, so the first fSetShown(true) counts
        // as a change.
        movie->mDrawEnabled = 0;
    }
    mShown = false;
}

void tPauseMenu::fSetShown(bool shown)
{
    if (shown == mShown)
    {
        return;
    }
    tMenuServices& services = tMenuServices::fGet();
    if (!services.fMatchIsOnline())
    {
        services.fPause(shown);
    }
    mShown = shown;
    if (Ekr::tFuiPlayer* movie = fMovie())
    {
        movie->mDrawEnabled = shown ? 1 : 0;
    }
    fSetActive(shown);
    if (shown)
    {
        const Platform::Flash::tArgument on = Ekr::tFuiFunction::fNumber(1.0);
        fCallMovie("fPauseToggle", &on, 1);
    }
}

void tPauseMenu::fTick(Ekr::f32)
{
    fRelayInput();
    tMenuServices& services = tMenuServices::fGet();
    const tFuiInputRelay& relay = fRelay();
    for (Ekr::u32 i = 0; i < relay.fPlayerCount(); ++i)
    {
        if (Ekr::tThreadSafeRefCounter* player = relay.fPlayer(i); player != nullptr && services.fTiltShiftDisabled(*player))
        {
            return;
        }
    }
    // If the screen opened over a pause made elsewhere, hiding it later would resume the game and
    // end that pause too.
    if (services.fIsPaused())
    {
        return;
    }
    if (relay.fAnyPlayerButtonDown(cPauseProfile, cPauseAction))
    {
        fSetShown(true);
    }
}

void tPauseMenu::fCallMovie(const char* path, const Platform::Flash::tArgument* arguments, Ekr::u32 count)
{
    Ekr::tFuiFunction call;
    call.fCreate(path, fMovie());
    call.fExecute(arguments, count);
}
} // namespace Gav
