// What the end-of-match menu reaches of the application.

#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"

namespace Gav
{
// Points at the application's own level info, so the result is not null and is not the caller's to
// free.
const tLevelLoadInfo* tGameEndGameServices::fCurrentLevel() const
{
    return &mApp.fCurrentLevelLoadInfo();
}

void tGameEndGameServices::fForEachLocalPlayer(const std::function<void(tPlayer&)>& visit)
{
    mApp.fForEachLocalPlayer(
        [this, &visit](Ekr::s32 index)
        {
            // An index may have no player behind it; such a slot is skipped, so the visitor can
            // take a reference.
            if (tPlayer* const player = mApp.fPlayer(static_cast<Ekr::u32>(index)))
            {
                visit(*player);
            }
        });
}

// Does nothing when no level is current.
void tGameEndGameServices::fRequestLevelExit()
{
    if (const tLevelLogicPtr& level = mApp.fCurrentLevel())
    {
        level->fRequestExit();
    }
}

bool tGameEndGameServices::fLeaveSessionToFrontEnd()
{
    const tOZMNetworkPtr& network = mApp.fNetwork();
    // Without a network the result is false and nothing is left; otherwise the network's own
    // answer is returned.
    return network && network->fLeaveToFrontEnd();
}

void tGameEndGameServices::fLoadFrontEnd()
{
    mApp.fLoadFrontEnd(0);
}

void tGameEndGameServices::fReloadCurrentLevel()
{
    mApp.fReloadCurrentLevel();
}

void tGameEndGameServices::fLoadNextCampaignLevel()
{
    mApp.fLoadNextCampaignLevel();
}

bool tGameEndGameServices::fHasNextLevel() const
{
    return mApp.fHasNextLevel();
}

void tGameEndGameServices::fPlayNextLevel()
{
    mApp.fPlayNextLevel();
}
} // namespace Gav
