#include "game/turret/TurretBuildActions.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

namespace Gav::TurretBuildActions
{
using namespace Ekr;

namespace
{
// The price of the placement's loadout turret as the player's machine paid it; false when his
// loadout has no turret in the slot.
bool fPlacementPrice(tPlayer& player, s32 slot, s32& price)
{
    tLevelPlayerBotWorld::tLoadoutTurret bought;
    if (!tLevelPlayerBotWorld::fLoadoutTurret(player, slot, bought))
    {
        return false;
    }
    price = tTurretServices::fGet().fPurchasesIgnoreMoney() ? 0 : bought.mPrice;
    return true;
}
} // namespace

const char* fPlacementRefusal(tPlayer& player, const tNetPlaceTurretPayload& place)
{
    s32 price = 0;
    if (!fPlacementPrice(player, place.mSelectionIndex, price))
    {
        return "his loadout has no turret in that slot";
    }
    if (player.fMoney() < price)
    {
        return "the player has not the money";
    }
    return nullptr;
}

tTurretLogic* fTurretAt(const tPositionKey& key)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* site = level != nullptr ? level->fFindBuildSiteAt(key.mX, key.mZ) : nullptr;
    if (site == nullptr)
    {
        return nullptr;
    }
    // The site's logic knows a turret placed there this frame, which joins the scene (and the
    // platform's children) only at the scene graph's next tick.
    if (const tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(site))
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
// The turret goes from the site and its player is paid back what it cost him. One placed this
// frame has not joined the scene yet: it never does, so that it takes no network number (nor
// says it was built), and its price is its loadout's, which it has not read from its row yet.
s32 fTakeAway(tPlayer& holder, tEntity& site, tTurretLogic& standing)
{
    tEntity* const entity = standing.fOwnerEntity();
    const bool joining = entity != nullptr && entity->fIsAddPending();
    const s32 paid =
        joining ? tLevelPlayerBotWorld::fLoadoutPrice(holder, standing.fUnitId()) : standing.fInvestedValue();
    holder.fAddInGameMoney(paid);
    if (tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(&site))
    {
        logic->fSetTurret(nullptr);
    }
    if (tSceneGraph* const graph = site.fSceneGraph(); joining && graph != nullptr)
    {
        graph->fCancelReparent(entity);
    }
    if (entity != nullptr)
    {
        entity->fDelete();
    }
    return paid;
}

// True when the checks refused it.
bool fPlaceTurret(tPlayer& player, const tNetPlaceTurretPayload& payload, bool checked)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* site = level != nullptr ? level->fFindBuildSiteAt(payload.mKey.mX, payload.mKey.mZ) : nullptr;
    if (site == nullptr)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: a replayed turret placement finds no build site at (%d, %d).\n",
                  static_cast<int>(payload.mKey.mX), static_cast<int>(payload.mKey.mZ));
        return false;
    }
    if (checked)
    {
        if (const char* refusal = fPlacementRefusal(player, payload))
        {
            s32 price = 0;
            fPlacementPrice(player, payload.mSelectionIndex, price);
            fLogPrint(
                LOG_GROUP_NONE,
                "Warning: the other machine's player %d places a turret of slot %d at (%d, %d); refused: "
                "%s (money %d, price %d).\n",
                static_cast<int>(player.fNetSlotIndex()), static_cast<int>(payload.mSelectionIndex),
                static_cast<int>(payload.mKey.mX), static_cast<int>(payload.mKey.mZ), refusal,
                static_cast<int>(player.fMoney()), static_cast<int>(price));
            return true;
        }
    }
    // A site holds one turret. One standing there already was placed by another player before
    // his machine heard of this placement (each machine keeps its own player's turret until it
    // hears of the other's): of the two, the turret of the player with the lower network id
    // wins the site, on every machine alike.
    if (tTurretLogic* const standing = fTurretAt(payload.mKey))
    {
        tPlayer* const holder = standing->fOwnerPlayer();
        const bool wins = holder != nullptr && holder != &player &&
                          player.fNetId() != tNetObjectRegistry::cNoId &&
                          holder->fNetId() != tNetObjectRegistry::cNoId && player.fNetId() < holder->fNetId();
        if (!wins)
        {
            // The standing turret keeps the site. The placement's tree id is taken all the same,
            // so that the ids of the player's later turrets stay those of his machine; the network
            // id is not (the turret standing there took one, as the placed one did on the other
            // machine). Where he lost the site to the standing turret's player, his own machine
            // takes his turret away and pays it back.
            if (tPlayerActionNode* node = player.fActionNode())
            {
                node->fBuildActions().fTakeNextChildId();
            }
            fLogPrint(LOG_GROUP_NONE,
                      "Warning: a replayed turret placement finds its site taken; skipped.\n");
            return false;
        }
        // The standing turret goes and its player is paid back what it cost him; the other
        // machine never numbered it, so the placed turret takes its network number.
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: a replayed turret placement finds its site taken; the turret there goes, "
                  "paid back.\n");
        tNetObjectRegistry::fInstance().fGiveBackLast(tNetObjectRegistry::cCategoryTurret, holder->fNetId(),
                                                      standing->fNetId());
        fTakeAway(*holder, *site, *standing);
    }
    const tRefCounterPtr<tEntity> entity =
        tLevelPlayerBotWorld::fSpawnLoadoutTurret(player, *site, payload.mSelectionIndex, payload.mTransform);
    const tTurretLogic* turret = entity ? tTurretLogic::fFromEntity(entity.fGetRawPtr()) : nullptr;
    if (turret == nullptr)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: a replayed turret placement at (%d, %d) spawns no turret of slot %d.\n",
                  static_cast<int>(payload.mKey.mX), static_cast<int>(payload.mKey.mZ),
                  static_cast<int>(payload.mSelectionIndex));
    }
    // The player paid the loadout's price there: his money here pays it too (checked, it holds
    // the price; unchecked, it stops at 0 where his stopped).
    tLevelPlayerBotWorld::tLoadoutTurret bought;
    if (turret != nullptr && tLevelPlayerBotWorld::fLoadoutTurret(player, payload.mSelectionIndex, bought))
    {
        player.fSpendMoney(bought.mPrice);
    }
    if (tPlayerActionNode* node = player.fActionNode();
        node != nullptr && turret != nullptr && turret->fStateEventQueue() == nullptr)
    {
        tNetTurretSync::fAddTurretTree(node->fBuildActions(), *entity, player.fNetId());
    }
    return false;
}

} // namespace

tReplayHandler::tReplayHandler(tPlayer& player, bool checked) : mPlayer(&player), mChecked(checked) {}
tReplayHandler::~tReplayHandler() = default;
tReplayHandler::tReplayHandler(const tReplayHandler& other) = default;

Ekr::s32 tReplayHandler::fOwnerNetId() const
{
    return mPlayer ? mPlayer->fNetId() : -1;
}

bool tReplayHandler::fPlaceTurret(const tNetPlaceTurretPayload& payload) const
{
    if (Gav::TurretBuildActions::fPlaceTurret(*mPlayer, payload, mChecked))
    {
        fAnswerRefusal(tNetPlaceTurretPayload::cActionKind, payload.mKey);
    }
    return true;
}

namespace
{
tBuildSiteLogic* fReplayedSiteAt(const tPositionKey& key)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return tBuildSiteLogic::fOfPlatform(level != nullptr ? level->fFindBuildSiteAt(key.mX, key.mZ) : nullptr);
}
} // namespace

bool tReplayHandler::fBuildSiteMissing(const tPositionKey& key) const
{
    return fReplayedSiteAt(key) == nullptr;
}

bool tReplayHandler::fUseBuildSite(const tPositionKey& key) const
{
    tBuildSiteLogic* const site = fReplayedSiteAt(key);
    if (site == nullptr)
    {
        // The use waited its bound for the site (tNetBuildActionSync): it never came here.
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: the other machine's player %d uses a build site at (%d, %d); none is there.\n",
                  static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(key.mX),
                  static_cast<int>(key.mZ));
        return true;
    }
    // Only a use his team could not make of the site as it stands here starts anything: the
    // zone may have come already (this machine's own player used the site first).
    const bool started =
        !site->fCanTeamUse(mPlayer->fTeam()) && site->fSpawnCaptureZone(mPlayer.fGetRawPtr());
    fLogPrint(LOG_GROUP_NONE,
              started
                  ? "The other machine's player %d uses the build site at (%d, %d): its capture starts.\n"
                  : "The other machine's player %d uses the build site at (%d, %d): nothing to start here.\n",
              static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(key.mX), static_cast<int>(key.mZ));
    return true;
}

const char* fSaleRefusal(const tPlayer& player, const tPositionKey& key)
{
    const tTurretLogic* const turret = fTurretAt(key);
    if (turret == nullptr || turret->fOwnerEntity() == nullptr)
    {
        return "no turret stands there";
    }
    // A turret nobody placed (the level's own) is any player's to sell, as on his machine.
    if (const tPlayer* const owner = turret->fOwnerPlayer(); owner != nullptr && owner != &player)
    {
        return "the turret is another player's";
    }
    return nullptr;
}

const char* fRepairRefusal(const tPlayer& player, const tPositionKey& key, s32& cost)
{
    const tTurretLogic* const turret = fTurretAt(key);
    cost = turret != nullptr ? Ekr::fTruncateSaturated<Ekr::s32>(turret->fRepairCost()) : 0;
    if (turret == nullptr)
    {
        return "no turret stands there";
    }
    if (player.fMoney() < cost)
    {
        return "the player has not the money";
    }
    return nullptr;
}

namespace
{
void fLogRefusal(const tPlayer& player, const char* action, const tPositionKey& key, const char* refusal,
                 s32 price)
{
    fLogPrint(
        LOG_GROUP_NONE,
        "Warning: the other machine's player %d %s the turret at (%d, %d); refused: %s (money %d, price "
        "%d).\n",
        static_cast<int>(player.fNetSlotIndex()), action, static_cast<int>(key.mX), static_cast<int>(key.mZ),
        refusal, static_cast<int>(player.fMoney()), static_cast<int>(price));
}
} // namespace

bool tReplayHandler::fSellTurret(const tPositionKey& key) const
{
    if (const char* refusal = mChecked ? fSaleRefusal(*mPlayer, key) : nullptr)
    {
        fLogRefusal(*mPlayer, "sells", key, refusal, 0);
        fAnswerRefusal(tNetSellTurretPayload::cActionKind, key);
        return false;
    }
    if (tTurretLogic* turret = fTurretAt(key); turret != nullptr && turret->fOwnerEntity() != nullptr)
    {
        // The seller was paid the turret's sell value there.
        mPlayer->fAddInGameMoney(Ekr::fTruncateSaturated<Ekr::s32>(turret->fSellValue()));
        turret->fOwnerEntity()->fDelete();
    }
    return true;
}

// The upgrade was paid on the player's machine, which knows his hero's unlocks; here it must
// still find a step left on the track, his machine must have paid the step's price for it, and
// his money here must hold that price (unless the level's upgrades cost nothing), or it is no
// upgrade he could have made. A refused one changes nothing here.
bool tReplayHandler::fUpgradeTurret(const tPositionKey& key, s32 track, s32 paid) const
{
    tTurretLogic* const turret = fTurretAt(key);
    const char* refusal = nullptr;
    s32 cost = 0;
    if (turret == nullptr)
    {
        refusal = "no turret stands there";
    }
    else if (track < 0 || track >= tTurretLogic::cTrackCount || turret->fUpgradeMaxed(track))
    {
        refusal = "its track has no step left";
    }
    else if (cost = turret->fUpgradeCost(track); tTurretServices::fGet().fPurchasesIgnoreMoney())
    {
        cost = 0;
    }
    else if (paid != cost)
    {
        refusal = "his machine did not pay its price";
    }
    else if (mPlayer->fMoney() < cost)
    {
        refusal = "the player has not the money";
    }
    if (refusal != nullptr)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: the other machine's player %d upgrades the turret at (%d, %d) on track %d; "
                  "refused: %s (money %d, price %d, paid there %d).\n",
                  static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(key.mX),
                  static_cast<int>(key.mZ), static_cast<int>(track), refusal,
                  static_cast<int>(mPlayer->fMoney()), static_cast<int>(cost), static_cast<int>(paid));
        if (mChecked)
        {
            fAnswerRefusal(tNetUpgradeTurretPayload::cActionKind, key);
        }
        return false;
    }
    turret->fApplyUpgrade(mPlayer.fGetRawPtr(), track);
    fLogPrint(LOG_GROUP_NONE,
              "The other machine's player %d upgrades turret %d at (%d, %d): track %d at step %d; "
              "his money %d.\n",
              static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(turret->fNetId()),
              static_cast<int>(key.mX), static_cast<int>(key.mZ), static_cast<int>(track),
              static_cast<int>(turret->fUpgradeAppliedCount(track)), static_cast<int>(mPlayer->fMoney()));
    return true;
}

// A missing turret is skipped, not refused: only a refusal ends the use again.
tNetBuildActionSync::tHandler::tUse tReplayHandler::fUseUnit(const tPositionKey& key) const
{
    tTurretLogic* turret = fTurretAt(key);
    if (turret == nullptr)
    {
        return tUse::cUsed;
    }
    const bool used = turret->fTryToUse(mPlayer.fGetRawPtr());
    fLogPrint(LOG_GROUP_NONE,
              used ? "The other machine's player %d takes over turret %d at (%d, %d).\n"
                   : "Warning: the other machine's player %d takes over turret %d at (%d, %d); refused: "
                     "it takes no further user; his use ends there.\n",
              static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(turret->fNetId()),
              static_cast<int>(key.mX), static_cast<int>(key.mZ));
    return used ? tUse::cUsed : tUse::cRefused;
}

bool tReplayHandler::fEndUse(const tPositionKey& key) const
{
    if (tTurretLogic* turret = fTurretAt(key); turret != nullptr && turret->fEndUse(mPlayer.fGetRawPtr()))
    {
        fLogPrint(LOG_GROUP_NONE, "Player %d's use of turret %d at (%d, %d) ends as on the other machine.\n",
                  static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(turret->fNetId()),
                  static_cast<int>(key.mX), static_cast<int>(key.mZ));
    }
    return true;
}

bool tReplayHandler::fRepairTurret(const tPositionKey& key) const
{
    s32 cost = 0;
    if (const char* refusal = mChecked ? fRepairRefusal(*mPlayer, key, cost) : nullptr)
    {
        fLogRefusal(*mPlayer, "repairs", key, refusal, cost);
        fAnswerRefusal(tNetRepairTurretPayload::cActionKind, key);
        return false;
    }
    if (tTurretLogic* turret = fTurretAt(key))
    {
        // Paid there at the cost the turret's damage gave it, which its hit points here follow.
        mPlayer->fSpendMoney(Ekr::fTruncateSaturated<Ekr::s32>(turret->fRepairCost()));
        turret->fRepairEffects();
        tTurretServices::fGet().fTutorialEvent(tTurretLogic::cTutorialTurretRepair, false, turret->fUnitId());
    }
    return true;
}

bool tReplayHandler::fTurretJoining(const tPositionKey& key) const
{
    const tTurretLogic* const turret = fTurretAt(key);
    const tEntity* const entity = turret != nullptr ? turret->fOwnerEntity() : nullptr;
    return entity != nullptr && entity->fIsAddPending();
}

tReplayHandler fReplayHandler(tPlayer& player, bool checked)
{
    return tReplayHandler(player, checked);
}

void tReplayHandler::fAnswerRefusal(u32 type, const tPositionKey& key) const
{
    if (mAnswer)
    {
        mAnswer(*mPlayer, type, key);
    }
}

bool fTakeBack(tPlayer& player, u32 type, const tPositionKey& key)
{
    static const char* const cActions[tNetBuildActionSync::cTypeCount] = {
        "placement", "use of a build site", "sale", "upgrade", "take-over", "end of use", "repair"};
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    tEntity* const site = level != nullptr ? level->fFindBuildSiteAt(key.mX, key.mZ) : nullptr;
    tTurretLogic* const standing = fTurretAt(key);
    if (type == tNetPlaceTurretPayload::cActionKind && site != nullptr && standing != nullptr &&
        standing->fOwnerPlayer() == &player)
    {
        // Its tree id and number stay taken: the host passed over both for the refused placement.
        const s32 paid = fTakeAway(player, *site, *standing);
        fLogPrint(LOG_GROUP_NONE,
                  "The host refused this machine's turret placement at (%d, %d): the turret goes, paid back "
                  "(%d); money %d.\n",
                  static_cast<int>(key.mX), static_cast<int>(key.mZ), static_cast<int>(paid),
                  static_cast<int>(player.fMoney()));
        return true;
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: the host refused this machine's %s at (%d, %d); nothing here to take back.\n",
              type < tNetBuildActionSync::cTypeCount ? cActions[type] : "build action", static_cast<int>(key.mX),
              static_cast<int>(key.mZ));
    return false;
}
} // namespace Gav::TurretBuildActions
