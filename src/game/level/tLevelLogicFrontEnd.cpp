// The front end's 3D menus: the level picks the record of the active player slot and forwards
// the menus' calls to it.

#include "game/level/tLevelLogic.hpp"
#include "game/level/services/tLevelServices.hpp"

namespace Gav
{
using namespace Ekr;

void tLevelLogic::fRefreshPlayerDisplay(u32 playerIndex)
{
    if (playerIndex < 2)
    {
        // The setup builds the cases anew, hidden: a case the front end showed (its carousel
        // shown before the player joined, the records rebuilt on the join) shows again, with
        // the player's entries.
        tFrontEnd3DDisplay& display = mPresentation->mFrontEnd[playerIndex];
        const bool shown = display.fCurrentCaseShown();
        display.fSetup(fOwnerEntity(), static_cast<s32>(playerIndex), mGameMode.fIsFrontEnd());
        if (shown && display.fCurrentCase() != nullptr)
        {
            display.fSwitchDisplay(1);
        }
    }
}

s32 tLevelLogic::fShow3DFrontEnd(s32 state)
{
    tFrontEnd3DDisplay& display = fPlayerState(-1);
    display.fSetState(state);
    display.fSwitchDisplay(0);
    return 0;
}

tDataStoreObject tLevelLogic::fCurrent3DUIItem(s32 kind)
{
    const tDisplayCaseItem* item = fPlayerState(-1).fCurrentItem();
    return item != nullptr && (kind == -1 || item->mKind == kind) ? item->mObject : tDataStoreObject();
}

s32 tLevelLogic::fCurrent3DUIIndex()
{
    const tDisplayCase* current = fPlayerState(-1).fCurrentCase();
    return current != nullptr ? current->mCurrentIndex : -1;
}

void tLevelLogic::fShowBlindBoxRewardsScreen()
{
    const tFrontEnd3DDisplay& display = fPlayerState(-1);
    if (display.mPlayerIndex >= 0)
    {
        tLevelServices::fGet().fRewardsScreen("tEndGameRoot.fShowBlindBoxRewards", display.fState() >= 7);
    }
}

void tLevelLogic::fShowHeroRewardsScreen()
{
    tLevelServices::fGet().fRewardsScreen("tEndGameRoot.fShowHeroRewards", fPlayerState(-1).fState() >= 7);
}

void tLevelLogic::fActivateHeroPurchase()
{
    fPlayerState(-1).fActivateHeroPurchase();
}

void tLevelLogic::fSpawnPurchasedHero()
{
    fPlayerState(-1).fRespawnDisplays(mGameMode.fIsFrontEnd());
}
} // namespace Gav
