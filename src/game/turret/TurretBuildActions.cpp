#include "game/turret/TurretBuildActions.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav::TurretBuildActions
{
using namespace Ekr;

tTurretLogic* fTurretAt(const tPositionKey& key)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* site = level != nullptr ? level->fFindBuildSiteAt(key.mX, key.mZ) : nullptr;
    if (site == nullptr)
    {
        return nullptr;
    }
    if (const tBuildSiteLogic* logic = tBuildSiteLogic::fFromEntity(site))
    {
        if (tTurretLogic* turret = tTurretLogic::fFromEntity(logic->fTurret()))
        {
            return turret;
        }
    }
    for (u32 i = 0; i < site->fChildCount(); ++i)
    {
        if (tTurretLogic* turret = tTurretLogic::fFromEntity(site->fChild(i)))
        {
            return turret;
        }
    }
    return nullptr;
}

namespace
{
void fPlaceTurret(tPlayer& player, const tNetPlaceTurretPayload& payload)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* site = level != nullptr ? level->fFindBuildSiteAt(payload.mKey.mX, payload.mKey.mZ) : nullptr;
    if (site == nullptr)
    {
        return;
    }
    const tRefCounterPtr<tEntity> entity =
        tLevelPlayerBotWorld::fSpawnLoadoutTurret(player, *site, payload.mSelectionIndex, payload.mTransform);
    const tTurretLogic* turret = entity ? tTurretLogic::fFromEntity(entity.fGetRawPtr()) : nullptr;
    if (tPlayerActionNode* node = player.fActionNode();
        node != nullptr && turret != nullptr && turret->fStateEvents() == nullptr)
    {
        tNetTurretSync::fAddTurretTree(node->fBuildActions(), *entity, player.fNetId());
    }
}
} // namespace

tNetBuildActionSync::tHandler fReplayHandler(tPlayer& player)
{
    const tPlayerPtr replayed(&player);
    tNetBuildActionSync::tHandler handler;
    handler.mPlaceTurret = [replayed](const tNetPlaceTurretPayload& payload)
    { fPlaceTurret(*replayed, payload); };
    handler.mSellTurret = [](const tPositionKey& key)
    {
        if (tTurretLogic* turret = fTurretAt(key); turret != nullptr && turret->fOwnerEntity() != nullptr)
        {
            turret->fOwnerEntity()->fDelete();
        }
    };
    handler.mUpgradeTurret = [replayed](const tPositionKey& key, s32 track)
    {
        if (tTurretLogic* turret = fTurretAt(key); turret != nullptr && track >= 0 && track < 3)
        {
            turret->fSetOwnerPlayer(replayed.fGetRawPtr());
            turret->fBeginUpgrade(replayed.fGetRawPtr(), track);
        }
    };
    // A missing turret is skipped, not refused: only a refusal ends the use again.
    handler.mUseUnit = [replayed](const tPositionKey& key)
    {
        tTurretLogic* turret = fTurretAt(key);
        return turret == nullptr || turret->fTryToUse(replayed.fGetRawPtr());
    };
    handler.mEndUse = [replayed](const tPositionKey& key)
    {
        if (tTurretLogic* turret = fTurretAt(key))
        {
            turret->fEndUse(replayed.fGetRawPtr());
        }
    };
    handler.mRepairTurret = [](const tPositionKey& key)
    {
        if (tTurretLogic* turret = fTurretAt(key))
        {
            turret->fRepairEffects();
            tTurretServices::fGet().fTutorialEvent(tTurretLogic::cTutorialTurretRepair, false,
                                                   turret->fUnitId());
        }
    };
    return handler;
}
} // namespace Gav::TurretBuildActions
