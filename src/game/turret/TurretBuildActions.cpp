#include "game/turret/TurretBuildActions.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <deque>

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

// Another machine's player's repairs heard here: each is under way here from when his record
// came, for as long after his as the record took to come.
struct tHeardRepair
{
    s32 mPlayerNetId = -1;
    tPositionKey mKey;
};
constexpr std::size_t cHeardRepairsKept = 32;
std::deque<tHeardRepair> gHeardRepairs;

// Whether the player's repair of the turret on the site at the key was heard; `take` forgets it.
bool fHeardRepair(const tPlayer& player, const tPositionKey& key, bool take)
{
    const auto found = std::find_if(gHeardRepairs.begin(), gHeardRepairs.end(),
                                    [&](const tHeardRepair& heard)
                                    { return heard.mPlayerNetId == player.fNetId() && heard.mKey == key; });
    if (found == gHeardRepairs.end())
    {
        return false;
    }
    if (take)
    {
        gHeardRepairs.erase(found);
    }
    return true;
}

void fNoteRepair(const tPlayer& player, const tPositionKey& key)
{
    if (fHeardRepair(player, key, false))
    {
        return;
    }
    gHeardRepairs.push_back({player.fNetId(), key});
    if (gHeardRepairs.size() > cHeardRepairsKept)
    {
        gHeardRepairs.pop_front();
    }
}

// The key of the build site the entity stands on, as build actions name it.
tPositionKey fSiteKeyOf(const tEntity* entity)
{
    while (entity != nullptr && tBuildSiteLogic::fFromEntity(entity) == nullptr)
    {
        entity = entity->fParent();
    }
    return tPositionKey::fOf(entity);
}
} // namespace

const char* fPlacementRefusal(tPlayer& player, const tNetPlaceTurretPayload& place)
{
    // His hero's use of a nearby site offers him no site of another team that cannot be
    // captured. One that can is not asked after here: his strategy cursor buys on any free site,
    // whatever its team or capture, as his hero's use of a captured site does once his machine's
    // scans found the capture (this machine's may find it later).
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    const tBuildSiteLogic* const site = tBuildSiteLogic::fOfPlatform(
        level != nullptr ? level->fFindBuildSiteAt(place.mKey.mX, place.mKey.mZ) : nullptr);
    if (site != nullptr && !site->fCapturable())
    {
        const s32 team = site->tUnitLogic::fTeam();
        if (team >= 0 && team != tPlayer::cTeamNone && team != player.fTeam())
        {
            return "the site is another team's";
        }
    }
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
    // A turret sold or destroyed this frame leaves at the scene graph's next tick: it no longer
    // stands there, so that a placement its player made once it was gone finds the site free
    // however close behind the sale it comes.
    const auto standing = [](tEntity* entity)
    {
        tTurretLogic* const turret = tTurretLogic::fFromEntity(entity);
        const tSceneGraph* const graph = turret != nullptr ? entity->fSceneGraph() : nullptr;
        return graph != nullptr && graph->fIsDeletePending(entity) ? nullptr : turret;
    };
    // The site's logic knows a turret placed there this frame, which joins the scene (and the
    // platform's children) only at the scene graph's next tick.
    if (const tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(site))
    {
        if (tTurretLogic* turret = standing(logic->fTurret()))
        {
            return turret;
        }
    }
    for (u32 i = 0; i < site->fChildCount(); ++i)
    {
        if (tTurretLogic* turret = standing(site->fChild(i)))
        {
            return turret;
        }
    }
    return nullptr;
}

namespace
{
// The turret goes from the site and its player is paid back what it cost him (not what his
// money could not cover). One placed this frame has not joined the scene yet: it never does, so
// that it takes no network number (nor says it was built), and its price is its loadout's,
// which it has not read from its row yet.
s32 fTakeAway(tPlayer& holder, tEntity& site, tTurretLogic& standing)
{
    tEntity* const entity = standing.fOwnerEntity();
    const bool joining = entity != nullptr && entity->fIsAddPending();
    const s32 paid =
        holder.fRefundPurchase(joining ? tLevelPlayerBotWorld::fLoadoutPrice(holder, standing.fUnitId())
                                       : standing.fInvestedValue());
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

const char* fTakeOverRefusal(const tPlayer& player, const tTurretLogic& turret)
{
    // A turret of no team (-1) is any team's, as on his machine.
    if (turret.fTeam() >= 0 && turret.fTeam() != player.fTeam())
    {
        return "the turret is another team's";
    }
    // His machine lets nobody take over a turret under upgrade or repair. One he upgraded or
    // repaired himself is under way here from when his record came, later than there: his
    // take-over once it had finished there may come while it is still under way here. Another
    // player's (the upgrader owns the turret) began here no later than on his machine: a
    // take-over that meets it here was made there before he heard of it, and yields to it.
    if (turret.fUpgrading() && turret.fOwnerPlayer() != &player)
    {
        return "another player's upgrade of it is under way";
    }
    if (turret.fRepairing() && !fHeardRepair(player, fSiteKeyOf(turret.fOwnerEntity()), false))
    {
        return "another player's repair of it is under way";
    }
    return nullptr;
}

// A missing turret is skipped, not refused: only a refusal ends the use again. A checked
// handler answers the refusal too.
tNetBuildActionSync::tHandler::tUse tReplayHandler::fUseUnit(const tPositionKey& key) const
{
    tTurretLogic* turret = fTurretAt(key);
    if (turret == nullptr)
    {
        return tUse::cUsed;
    }
    const char* refusal = mChecked ? fTakeOverRefusal(*mPlayer, *turret) : nullptr;
    if (!turret->fRepairing())
    {
        // A repair of his heard here is over: a later one is his only once heard again.
        fHeardRepair(*mPlayer, fSiteKeyOf(turret->fOwnerEntity()), true);
    }
    if (refusal == nullptr && !turret->fTryToUse(mPlayer.fGetRawPtr()))
    {
        refusal = "it takes no further user";
    }
    if (refusal == nullptr)
    {
        fLogPrint(LOG_GROUP_NONE, "The other machine's player %d takes over turret %d at (%d, %d).\n",
                  static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(turret->fNetId()),
                  static_cast<int>(key.mX), static_cast<int>(key.mZ));
        return tUse::cUsed;
    }
    fLogPrint(LOG_GROUP_NONE,
              "Warning: the other machine's player %d takes over turret %d at (%d, %d); refused: %s; his use "
              "ends there.\n",
              static_cast<int>(mPlayer->fNetSlotIndex()), static_cast<int>(turret->fNetId()),
              static_cast<int>(key.mX), static_cast<int>(key.mZ), refusal);
    if (mChecked)
    {
        fAnswerRefusal(tNetUseUnitPayload::cActionKind, key);
    }
    return tUse::cRefused;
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
        // His take-over once it finished there may come while it is still under way here.
        fNoteRepair(*mPlayer, fSiteKeyOf(turret->fOwnerEntity()));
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

namespace
{
// What the player's own sale, upgrade or repair changed here (fNoteOwnAction).
struct tOwnAction
{
    s32 mPlayerNetId = -1;
    u32 mType = 0;
    tPositionKey mKey;
    s32 mTrack = -1;
    // What he was paid (a sale) or paid (an upgrade, a repair).
    s32 mMoney = 0;
    // A repair's: the hit points it started from.
    f32 mHitPoints = 0.0f;
    // A sale's: the turret as it stood.
    tStringPtr mUnitId{""};
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
    s32 mNetId = -1;
    s32 mTreeId = -1;
    s32 mStepsApplied = 0;
};
constexpr std::size_t cOwnActionsKept = 32;
std::deque<tOwnAction> gOwnActions;

// The newest note of the player's action of that type at the key, taken out; false for none.
bool fTakeNote(const tPlayer& player, u32 type, const tPositionKey& key, tOwnAction& made)
{
    for (auto it = gOwnActions.rbegin(); it != gOwnActions.rend(); ++it)
    {
        if (it->mPlayerNetId == player.fNetId() && it->mType == type && it->mKey == key)
        {
            made = std::move(*it);
            gOwnActions.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

// The first slot of the player's loadout that builds the unit; -1 for none.
s32 fLoadoutSlotOf(tPlayer& player, const tStringPtr& unitId)
{
    constexpr s32 cSlots = 64;
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    for (s32 slot = 0; slot < cSlots && tLevelPlayerBotWorld::fLoadoutTurret(player, slot, turret); ++slot)
    {
        if (turret.mUnitId == unitId)
        {
            return slot;
        }
    }
    return -1;
}

// The sold turret back on its site as it stood, its sell value given back.
bool fBringBack(tPlayer& player, tEntity& site, const tOwnAction& sold)
{
    player.fSpendMoney(sold.mMoney);
    const s32 slot = fLoadoutSlotOf(player, sold.mUnitId);
    // Without its tree below his build actions (a turret nobody placed, or outside a networked
    // match) the other machines' copies would never hear of it again.
    const bool tree = sold.mTreeId >= 0 && player.fActionNode() != nullptr;
    const char* missing = fTurretAt(sold.mKey) != nullptr ? "another turret stands there"
                          : slot < 0                      ? "his loadout builds it no more"
                          : !tree                         ? "its state tree was not his"
                                                          : nullptr;
    const tRefCounterPtr<tEntity> entity =
        missing == nullptr ? tLevelPlayerBotWorld::fSpawnLoadoutTurret(player, site, slot, sold.mTransform)
                           : tRefCounterPtr<tEntity>();
    tPlayerActionNode* const node = player.fActionNode();
    if (entity && node != nullptr &&
        tNetTurretSync::fAddTurretTreeAgain(node->fBuildActions(), *entity, static_cast<u16>(sold.mTreeId),
                                            sold.mNetId) == nullptr)
    {
        // Its copies elsewhere would never hear of it again.
        missing = "its tree id or network id is taken";
        if (tSceneGraph* const graph = site.fSceneGraph())
        {
            graph->fCancelReparent(entity.fGetRawPtr());
        }
        if (tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(&site))
        {
            logic->fSetTurret(nullptr);
        }
        entity->fDelete();
    }
    else if (!entity && missing == nullptr)
    {
        missing = "its turret does not spawn";
    }
    if (missing != nullptr)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: the host refused this machine's sale at (%d, %d): its sell value %d goes back "
                  "(money %d), the turret does not: %s.\n",
                  static_cast<int>(sold.mKey.mX), static_cast<int>(sold.mKey.mZ),
                  static_cast<int>(sold.mMoney), static_cast<int>(player.fMoney()), missing);
        return true;
    }
    fLogPrint(
        LOG_GROUP_NONE,
        "The host refused this machine's sale at (%d, %d): the turret comes back (net id %d, %d upgrade "
        "steps lost), its sell value %d goes back; money %d.\n",
        static_cast<int>(sold.mKey.mX), static_cast<int>(sold.mKey.mZ), static_cast<int>(sold.mNetId),
        static_cast<int>(sold.mStepsApplied), static_cast<int>(sold.mMoney),
        static_cast<int>(player.fMoney()));
    return true;
}
} // namespace

void fNoteOwnAction(tPlayer& player, tTurretLogic& turret, u32 type, s32 track)
{
    tPlayerActionNode* const node = player.fActionNode();
    tEntity* const entity = turret.fOwnerEntity();
    if (node == nullptr || !node->fIsLocal() || entity == nullptr)
    {
        return;
    }
    tOwnAction made;
    made.mPlayerNetId = player.fNetId();
    made.mType = type;
    made.mTrack = track;
    made.mKey = fSiteKeyOf(entity);
    const bool free = tTurretServices::fGet().fPurchasesIgnoreMoney();
    if (type == tNetSellTurretPayload::cActionKind)
    {
        made.mMoney = fTruncateSaturated<s32>(turret.fSellValue());
        made.mUnitId = turret.fUnitId();
        made.mTransform = entity->fGetMatrix();
        made.mNetId = turret.fNetId();
        const tNetTurretSync* const tree = tNetTurretSync::fTreeOf(node->fBuildActions(), *entity);
        made.mTreeId = tree != nullptr ? static_cast<s32>(tree->fSyncId()) : -1;
        for (s32 t = 0; t < tTurretLogic::cTrackCount; ++t)
        {
            made.mStepsApplied += turret.fUpgradeAppliedCount(t);
        }
    }
    else if (type == tNetUpgradeTurretPayload::cActionKind)
    {
        made.mMoney = free ? 0 : turret.fUpgradeCost(track);
    }
    else if (type == tNetRepairTurretPayload::cActionKind)
    {
        made.mMoney = fTruncateSaturated<s32>(turret.fRepairCost());
        made.mHitPoints = turret.fHitPoints();
    }
    else
    {
        return;
    }
    gOwnActions.push_back(std::move(made));
    if (gOwnActions.size() > cOwnActionsKept)
    {
        gOwnActions.pop_front();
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
        if (tPlayerBot* const bot = player.fPlayerBot())
        {
            bot->fOnPlacementRefused(*site);
        }
        fLogPrint(LOG_GROUP_NONE,
                  "The host refused this machine's turret placement at (%d, %d): the turret goes, paid back "
                  "(%d); money %d.\n",
                  static_cast<int>(key.mX), static_cast<int>(key.mZ), static_cast<int>(paid),
                  static_cast<int>(player.fMoney()));
        return true;
    }
    const char* const action = type < tNetBuildActionSync::cTypeCount ? cActions[type] : "build action";
    tOwnAction made;
    const bool noted = fTakeNote(player, type, key, made);
    const char* why = "nothing here to take back";
    if (type == tNetSellTurretPayload::cActionKind && noted && site != nullptr)
    {
        return fBringBack(player, *site, made);
    }
    if (type == tNetUpgradeTurretPayload::cActionKind && noted && standing != nullptr)
    {
        if (standing->fTakeBackUpgrade(made.mTrack))
        {
            player.fAddInGameMoney(made.mMoney);
            fLogPrint(
                LOG_GROUP_NONE,
                "The host refused this machine's upgrade at (%d, %d): its step on track %d goes back, paid "
                "back (%d); money %d.\n",
                static_cast<int>(key.mX), static_cast<int>(key.mZ), static_cast<int>(made.mTrack),
                static_cast<int>(made.mMoney), static_cast<int>(player.fMoney()));
            return true;
        }
        why = "its step finished here already and stays";
    }
    if (type == tNetRepairTurretPayload::cActionKind && noted && standing != nullptr)
    {
        if (standing->fTakeBackRepair(made.mHitPoints))
        {
            player.fAddInGameMoney(made.mMoney);
            fLogPrint(LOG_GROUP_NONE,
                      "The host refused this machine's repair at (%d, %d): it stops at %.0f hit points, paid "
                      "back (%d); money %d.\n",
                      static_cast<int>(key.mX), static_cast<int>(key.mZ),
                      static_cast<double>(made.mHitPoints), static_cast<int>(made.mMoney),
                      static_cast<int>(player.fMoney()));
            return true;
        }
        why = "it finished here already and stays";
    }
    if (type == tNetUseUnitPayload::cActionKind && standing != nullptr && standing->fUsedBy(&player))
    {
        standing->fEndUse(&player);
        fLogPrint(LOG_GROUP_NONE, "The host refused this machine's take-over at (%d, %d): its use ends.\n",
                  static_cast<int>(key.mX), static_cast<int>(key.mZ));
        return true;
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: the host refused this machine's %s at (%d, %d); %s.\n", action,
              static_cast<int>(key.mX), static_cast<int>(key.mZ), why);
    return false;
}
} // namespace Gav::TurretBuildActions
