// What the pause screen reaches of the application.

#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"

#include "game/uidata/tLobbyInfo.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

namespace Gav
{
bool tGameMenuServices::fMatchIsOnline() const
{
    // Reads the second lobby info, not the one fLobbyInfo returns.
    return mApp.fSecondLobbyInfo().fLevelData().fIsOnlineMode();
}

void tGameMenuServices::fPause(bool paused)
{
    mApp.fPause(paused);
}

bool tGameMenuServices::fIsPaused() const
{
    return mApp.fIsPaused();
}

bool tGameMenuServices::fLevelLoadRequested() const
{
    return mApp.fLevelLoadRequested();
}

// The player arrives as its reference-counted base, so the cast checks the real type; an object
// that is not a tPlayer yields false.
bool tGameMenuServices::fTiltShiftDisabled(Ekr::tThreadSafeRefCounter& player) const
{
    // The menus list the application's players.
    const tPlayer* listed = dynamic_cast<const tPlayer*>(&player);
    return listed != nullptr && listed->fDisableTiltShift();
}

// Turns the application's local player indices into player and controller pairs. An index without
// a player is skipped, so visit may run fewer times than there are indices. The lambda holds visit
// by reference and must not outlive this call.
void tGameMenuServices::fForEachLocalPlayer(
    const std::function<void(Ekr::tThreadSafeRefCounter&, tGameController&)>& visit)
{
    mApp.fForEachLocalPlayer(
        [this, &visit](Ekr::s32 index)
        {
            if (tPlayer* const player = mApp.fPlayer(static_cast<Ekr::u32>(index)))
            {
                visit(*player, player->fGameController());
            }
        });
}

Ekr::Gui::tCanvasFrame* tGameMenuServices::fHudRoot() const
{
    return mApp.fCore().mHudRoot.mCanvas.fGetRawPtr();
}

void tGameMenuServices::fSetHudLayersHidden(bool hidden)
{
    // Forwards only real changes, so repeating the current state never reaches the application's
    // setter.
    if (hidden != mApp.fHudLayersHidden())
    {
        mApp.fSetHudLayersHidden(hidden);
    }
}

// Any set bit in the mask counts as paused, so a mask of 4 gives true just as 1 does. This is
// separate from fIsPaused, which asks the application.
bool tGameMenuServices::fSceneGraphPaused() const
{
    return mApp.fSceneGraph() != nullptr && mApp.fSceneGraph()->fPauseMask() != 0;
}

// Fills the three outputs only on success; when the boss's entity has no unit logic it returns
// false and leaves them as the caller set them.
bool tGameMenuServices::fBossBar(const Ekr::tLogic& boss, Ekr::tStringPtr& icon, std::u16string& name,
                                 Ekr::u32& stages) const
{
    const tUnitLogic* const unit = tUnitLogic::fFromEntity(boss.fOwnerEntity());
    if (unit == nullptr)
    {
        return false;
    }
    // The icon depends on unit id and country, while the name below is looked up by unit id alone.
    icon = Ekr::tStringPtr(mApp.fUnitWaveIconPath(unit->fUnitId(), unit->fCountry()).fCStr());
    name = std::u16string(Ekr::tLocMgr::fInstance().fLocString(unit->fUnitId()).fView());
    stages = unit->fStageCount();
    return true;
}

void tGameMenuServices::fScreenSize(Ekr::u32& width, Ekr::u32& height) const
{
    // Without a screen both sizes become 0, so a caller that divides by them, for an aspect ratio
    // say, has to test first.
    const Ekr::Gfx::tAppScreenPtr& screen = mApp.fScreen();
    width = screen ? screen->fBackBufferWidth() : 0;
    height = screen ? screen->fBackBufferHeight() : 0;
}
} // namespace Gav
