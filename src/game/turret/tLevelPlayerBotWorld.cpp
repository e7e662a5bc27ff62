/*
 * Answers a player bot's questions about the current level (sites, units, loadout, prices) and
 * carries out what it decides: placing, selling, upgrading and taking over turrets, and making a
 * hero bot. The level and the player's hero are looked up anew in the calls that need them, and a
 * missing one gives an empty, null or false result. In networked play a placement runs from the
 * loadout row through the spawn and the site's turret entry to the player's action node, whose
 * record is written last, once the turret exists. Some calls write such records alone, without
 * making the change here.
 */
#include "game/turret/tLevelPlayerBotWorld.hpp"

#include "game/camera/tRTSCameraCursor.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/net/tNetBuildActionSync.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/character/tHeroBot.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/turret/TurretBuildActions.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <utility>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::u32;

// Valid slots are 0 to 3; fLoadoutTurret refuses others, and fLoadoutPrice searches this range.
constexpr s32 cLoadoutSlots = 4;
constexpr const char* cHeroBotScene = "gameplay\\logic_scripts\\herobot.ekrml";

// The unit of a spawned scene: the entity's own, else that of its first child with one (a scene
// file's units sit below the entity holding the scene).
tUnitLogic* fUnitOf(Ekr::tEntity& entity)
{
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(&entity))
    {
        return unit;
    }
    tUnitLogic* found = nullptr;
    entity.fForEachChild(
        [&](Ekr::tEntity& child)
        {
            // The walk has no early stop, so this test is what keeps the first child's unit
            // instead of the last one's.
            if (found == nullptr)
            {
                found = tUnitLogic::fFromEntity(&child);
            }
        });
    return found;
}

// The first of a turret's three tracks with a step left (the last when none has), the track a
// person's upgrade key takes.
s32 fFirstTrackWithAStep(const tTurretLogic& turret)
{
    // The result is a valid track index even when nothing is left to upgrade, so it does not tell
    // whether a step exists: step counts of 0, 0, 3 give 2, and so do 0, 0, 0.
    s32 track = 0;
    while (track < 2 && turret.fUpgradeStepCount(track) == 0)
    {
        ++track;
    }
    return track;
}

// The player's place in the session's players (the index build sites keep); -1 when not there.
s32 fPlayerIndex(const tPlayer& player)
{
    const std::vector<tPlayer*> players = tTurretServices::fGet().fPlayers();
    const auto found = std::find(players.begin(), players.end(), &player);
    return found != players.end() ? static_cast<s32>(found - players.begin()) : -1;
}

Ekr::tEntity* fSpawnScene(const tLevelPlayerBotWorld::tLoadoutTurret& unit, Ekr::tEntity& parent, bool now)
{
    tTurretServices& services = tTurretServices::fGet();
    // An immediate spawn is a wish: where the services cannot spawn at once, the call falls
    // through to the ordinary spawn. An empty unit id gives null on both ways.
    if (now && services.fSpawnsScenesNow())
    {
        return !unit.mUnitId.fEmpty() ? services.fSpawnUnitSceneNow(unit.mUnitId, unit.mCountry, parent)
                                      : nullptr;
    }
    return !unit.mUnitId.fEmpty()
               ? tTurretServices::fGet().fSpawnUnitScene(unit.mUnitId, unit.mCountry, parent)
               : nullptr;
}

// Station 0's weapons, bank by bank, at most two of them.
void fReadWeapons(const tUnitLogic& unit, tPlayerBotOption& option)
{
    // The count is checked before station 0 is asked for; a unit without stations leaves the
    // option's weapons as they were.
    const tWeaponStation* station = unit.fWeaponStationCount() != 0 ? unit.fWeaponStationPtr(0) : nullptr;
    if (station == nullptr)
    {
        return;
    }
    for (u32 b = 0; b < station->fBankCount(); ++b)
    {
        const tWeaponBank* bank = station->fBankPtr(b);
        // The null test sits in the loop condition, so a missing bank is passed over and the next
        // one is still read.
        for (u32 w = 0; bank != nullptr && w < bank->fWeaponCount(); ++w)
        {
            // The cap counts across banks, so the return ends the whole reading, not just this
            // bank.
            if (option.mWeaponCount >= tPlayerBotOption::cMaxWeapons)
            {
                return;
            }
            const tWeaponDesc& desc = bank->fWeaponPtr(w)->fDesc();
            tPlayerBotWeapon& summary = option.mWeapons[option.mWeaponCount++];
            summary.mRange = desc.fMaxRange();
            for (const u32 type : desc.mTargetUnitTypes)
            {
                if (summary.mTargetCount >= tPlayerBotWeapon::cMaxTargetTypes)
                {
                    break;
                }
                // A negative result means the type was not taken, and its damage is then not
                // written. The damage is stored under the type itself, not under the position the
                // type got in the list.
                if (summary.fAddTargetType(type) >= 0)
                {
                    summary.mDamage[type] = desc.fUnitTypeDamage(static_cast<s32>(type));
                }
            }
        }
    }
}
} // namespace

const tLevelPlayerBotWorld& tLevelPlayerBotWorld::fInstance() noexcept
{
    // Made on the first call and shared by all callers from then on.
    static const tLevelPlayerBotWorld world;
    return world;
}

// Goes from the player's current hero to the hero's entry in the services' list, then to that
// entry's turrets table, whose row number is the slot. The turret may be partly filled when the
// result is false (a row with an empty unit id still sets country and price), so callers use it on
// true alone.
bool tLevelPlayerBotWorld::fLoadoutTurret(tPlayer& player, s32 slot, tLoadoutTurret& turret)
{
    const tHeroConfigInfo* hero = player.fProfile().fCurrentHeroConfig();
    if (hero == nullptr || slot < 0 || slot >= cLoadoutSlots)
    {
        return false;
    }
    for (const tTurretLogic::tHeroUpgrades& entry : tTurretServices::fGet().fHeroUpgrades())
    {
        if (entry.mHeroRow != hero->fRow())
        {
            continue;
        }
        const Ekr::lip::tDataTable* table = tTurretLogic::fHeroTurretsTable(entry.mFile);
        // A slot within the loadout can still lie past the table's end: with three rows, slot 3 is
        // refused here. The first entry matching the hero decides; later entries are not tried.
        if (table == nullptr || static_cast<u32>(slot) >= table->fRowCount())
        {
            return false;
        }
        const tTableRowReader reader(*table, slot);
        turret.mUnitId = reader.fString(tTurretLogic::cColTurretUnitId);
        turret.mCountry = entry.mCountry;
        // The table's value is unsigned. Without the clip a value such as 3000000000 would turn
        // negative in the cast; with it the price becomes 2147483647.
        turret.mPrice =
            static_cast<s32>(std::min<u32>(reader.fU32(tTurretLogic::cColTurretValue), INT32_MAX));
        return !turret.mUnitId.fEmpty();
    }
    return false;
}

// The first slot holding the unit gives the price. A result of 0 can mean either a unit outside
// the loadout or a turret whose price is 0.
s32 tLevelPlayerBotWorld::fLoadoutPrice(tPlayer& player, const Ekr::tStringPtr& unitId)
{
    for (s32 slot = 0; slot < cLoadoutSlots; ++slot)
    {
        tLoadoutTurret turret;
        if (fLoadoutTurret(player, slot, turret) && turret.mUnitId == unitId)
        {
            return turret.mPrice;
        }
    }
    return 0;
}

bool tLevelPlayerBotWorld::fMatchDecided() const
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    return level != nullptr && (level->mMatchEnded != 0 || level->fFollowingEndHeld());
}

bool tLevelPlayerBotWorld::fPurchasesCheckedElsewhere() const
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    // True on a machine that follows a level owned by another one. Without a level or a network
    // root the purchases count as checked here.
    return level != nullptr && level->fNetLevelRoot() != nullptr && !level->fNetLevelRoot()->fOwnsLevel();
}

std::vector<tPlayerBotWorld::tSite> tLevelPlayerBotWorld::fSites(s32 team) const
{
    std::vector<tSite> sites;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return sites;
    }
    // Size 1 comes first, so the large sites stand ahead of the small ones in the result.
    for (const s32 size : {1, 0})
    {
        for (u32 i = 0; i < level->fPlatformCount(size); ++i)
        {
            Ekr::tEntity* platform = level->fPlatform(size, i);
            if (platform == nullptr)
            {
                continue;
            }
            // The team is the registered site's (the platform's parent).
            const Ekr::tEntity* site = platform->fParent() != nullptr ? platform->fParent() : platform;
            // A site without a team value reads as -1, so it does not show up for a real team's
            // number.
            if (site->fQueryEnumValue(tLevelLogic::cEnumTeam, -1) == team)
            {
                // The entry is the platform, not the parent its team was read from; the other site
                // methods here look up the site's logic from the platform.
                sites.push_back({platform, size == 1});
            }
        }
    }
    return sites;
}

Ekr::tEntity* tLevelPlayerBotWorld::fSpawnTestUnit(tPlayer& player, const tPlayerBotOption& option,
                                                   Ekr::s32& price)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const tHeroConfigInfo* hero = player.fProfile().fCurrentHeroConfig();
    Ekr::tEntity* levelEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
    if (hero == nullptr || levelEntity == nullptr)
    {
        return nullptr;
    }
    // The unit goes below the scene's root, or below the level's entity when that is in no scene
    // graph, and so not on a build site.
    Ekr::tEntity& parent =
        levelEntity->fSceneGraph() != nullptr ? levelEntity->fSceneGraph()->fRootEntity() : *levelEntity;
    tLoadoutTurret unit;
    // Kind 0 is a turret of the loadout, with its price; kind 1 is the hero's own unit, whose
    // price stays that of a fresh tLoadoutTurret. Another kind leaves the unit id unset, and
    // fSpawnScene then returns null for the empty id.
    if (option.mKind == 0)
    {
        if (!fLoadoutTurret(player, option.mSlot, unit))
        {
            return nullptr;
        }
    }
    else if (option.mKind == 1)
    {
        unit.mUnitId = tHeroTable::fInstance().fUnitID(hero->fRow());
        unit.mCountry = tHeroTable::fInstance().fCountry(hero->fRow());
    }
    price = unit.mPrice;
    // Asks for an immediate spawn because fReadOption reads the unit's logic straight after this
    // returns.
    return fSpawnScene(unit, parent, true);
}

// Learns size, cost and weapons by spawning the unit, reading it and deleting it again. False
// means that nothing could be spawned. True does not promise that the option was filled: a scene
// in which fUnitOf finds no unit leaves it untouched.
bool tLevelPlayerBotWorld::fReadOption(tPlayer& player, tPlayerBotOption& option) const
{
    Ekr::s32 price = 0;
    Ekr::tEntity* entity = fSpawnTestUnit(player, option, price);
    if (entity == nullptr)
    {
        return false;
    }
    if (const tUnitLogic* logic = fUnitOf(*entity))
    {
        option.mLarge = logic->fAttributeSize() == 1;
        option.mCost = price;
        fReadWeapons(*logic, option);
    }
    // Runs whether or not a unit was found, so the trial scene does not stay in the level.
    entity->fDelete();
    return true;
}

void tLevelPlayerBotWorld::fAliveUnitPositions(s32 team, u32 type, std::vector<Ekr::Math::tVec3f>& out) const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // The negative test comes before the cast; a team of -1 would otherwise become a huge unsigned
    // index.
    if (level == nullptr || team < 0 || static_cast<u32>(team) >= tLevelLogic::cTeamCount ||
        type >= tLevelLogic::cUnitTypeCount)
    {
        return;
    }
    const Ekr::tGrowableArray<Ekr::tEntityWeakPtr>& alive = level->fAliveList(static_cast<u32>(team), type);
    for (u32 i = 0; i < alive.fCount(); ++i)
    {
        // The list holds weak pointers, so a unit that is gone yields null and is skipped.
        // Positions are added to whatever the caller's vector already holds.
        if (const Ekr::tEntity* unit = alive[i].fGetEntity())
        {
            out.push_back(unit->fGetPosition());
        }
    }
}

void tLevelPlayerBotWorld::fHoldSite(Ekr::tEntity& site, tPlayer& player) const
{
    if (tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(&site))
    {
        // Stores the player's index in the session, which is -1 for a player who is not in the
        // list.
        logic->fSetBuildingPlayer(fPlayerIndex(player));
    }
}

bool tLevelPlayerBotWorld::fSiteOccupied(Ekr::tEntity& site) const
{
    const tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(&site);
    // The site's registered turret is asked first. The child search then covers a unit standing on
    // the site that the site's logic does not name, and also a site without logic.
    if (logic != nullptr && logic->fTurret() != nullptr)
    {
        return true;
    }
    bool unit = false;
    site.fForEachChild([&](Ekr::tEntity& child)
                       { unit = unit || tUnitLogic::fFromEntity(&child) != nullptr; });
    return unit;
}

bool tLevelPlayerBotWorld::fSiteHeldBy(Ekr::tEntity& site, const tPlayer& player) const
{
    const tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(&site);
    const s32 index = fPlayerIndex(player);
    // The test for a negative index keeps a player outside the session from matching a site that
    // holds -1.
    return logic != nullptr && index >= 0 && logic->fBuildingPlayer() == index;
}

void tLevelPlayerBotWorld::fSiteShare(const tPlayer& player, s32& place, s32& count) const
{
    // Place 0 of 1 is the answer for a lone player, who has all sites; the early returns below
    // leave it standing.
    place = 0;
    count = 1;
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    if (level == nullptr || !level->fGameMode().fIsNetworked())
    {
        return;
    }
    // The seats of the team by their numbers, which every machine gives alike: every seat's
    // player, this machine's and its copies of the others', is registered as a player.
    std::vector<s32> seats;
    tNetObjectRegistry& registry = tNetObjectRegistry::fInstance();
    for (Ekr::u32 i = 0; i < registry.fCount(); ++i)
    {
        const tPlayer* const other = Ekr::fLogicCast<tPlayer>(registry.fEntry(i));
        // Copies without a seat number are left out, and a seat number met twice counts once, so
        // the count is that of distinct seats.
        if (other != nullptr && other->fTeam() == player.fTeam() && other->fNetSlotIndex() >= 0 &&
            std::find(seats.begin(), seats.end(), other->fNetSlotIndex()) == seats.end())
        {
            seats.push_back(other->fNetSlotIndex());
        }
    }
    std::sort(seats.begin(), seats.end());
    const auto own = std::find(seats.begin(), seats.end(), player.fNetSlotIndex());
    if (player.fNetSlotIndex() < 0 || own == seats.end())
    {
        // Not numbered yet (its root comes as the match is set up): every site, as alone.
        return;
    }
    // The last seat first: the first seat's machine hosts the match and sees the enemy first
    // (the other machines follow its units), so the sites the enemy reaches first are the
    // joining seats' and the first seat buys behind them.
    count = static_cast<s32>(seats.size());
    // With seats 0, 2 and 5 the count is 3: seat 5 gets place 0, seat 2 place 1 and seat 0 place
    // 2.
    place = count - 1 - static_cast<s32>(own - seats.begin());
}

// Spawns the slot's turret below the site and makes it the player's and the site's. It neither
// charges the player nor tells other machines; fPlaceTurret writes the record after this
// succeeded. The result is empty when the slot has no turret or the scene is not one.
Ekr::tRefCounterPtr<Ekr::tEntity>
tLevelPlayerBotWorld::fSpawnLoadoutTurret(tPlayer& player, Ekr::tEntity& site, s32 slot,
                                          const Ekr::Math::tMat3f& placement)
{
    tLoadoutTurret unit;
    if (!fLoadoutTurret(player, slot, unit))
    {
        return {};
    }
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(fSpawnScene(unit, site, false));
    tTurretLogic* turret = entity ? tTurretLogic::fFromEntity(entity.fGetRawPtr()) : nullptr;
    if (turret == nullptr)
    {
        // Not a turret: nothing stays on the site.
        if (entity)
        {
            entity->fDelete();
        }
        return {};
    }
    // Placed relative to the site: a scene spawned later than now takes its placement as the
    // offset from the parent it joins, so a world placement would land it twice as far out.
    entity->fSetParentRelativeXForm(site.fGetMatrix().fInverse() * placement);
    turret->fSetCreationType(tUnitLogic::cCreationFromBuildSite);
    turret->fSetOwnerPlayer(&player);
    turret->fReattachToBase();
    // From here on fSiteOccupied finds the turret through the site's logic, without relying on the
    // child search.
    if (tBuildSiteLogic* logic = tBuildSiteLogic::fOfPlatform(&site))
    {
        logic->fSetTurret(entity.fGetRawPtr());
    }
    return entity;
}

bool tLevelPlayerBotWorld::fAwaitsActionNode(const tPlayer& player)
{
    // The player's root is handed out as the match is set up, which may come a frame after his
    // play started: a turret placed before would join his tree once it spawns, and take a turret
    // number, while no machine ever hears of its placement.
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    return player.fActionNode() == nullptr && level != nullptr && level->fGameMode().fIsNetworked();
}

// Places by one of three ways: networked play without an action node yet returns empty so that the
// build can be tried again, play without a node goes through the strategy cursor, and a player
// with a node gets the turret spawned here and recorded for the other machines.
Ekr::tRefCounterPtr<Ekr::tEntity> tLevelPlayerBotWorld::fPlaceTurret(tPlayer& player, Ekr::tEntity& site,
                                                                     s32 slot) const
{
    // The turret stands at the site's position without rotation. This is a world transform:
    // fSpawnLoadoutTurret turns it into an offset from the site, while the record carries it as it
    // is.
    Ekr::Math::tMat3f placement = Ekr::Math::tMat3f::cIdentity;
    placement.fSetTranslation(site.fGetPosition());
    tPlayerActionNode* const node = player.fActionNode();
    if (fAwaitsActionNode(player))
    {
        // The build waits for the root.
        return {};
    }
    if (node == nullptr)
    {
        // Outside networked play the player's strategy cursor places it, as the player's own
        // purchase does; without one nothing is placed.
        tRTSCameraCursor* const cursor = tPlayerBot::fRtsCursor(player);
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity = cursor != nullptr
                                                             ? cursor->fSpawnTurret(site, placement, slot)
                                                             : Ekr::tRefCounterPtr<Ekr::tEntity>();
        return entity && tTurretLogic::fFromEntity(entity.fGetRawPtr()) != nullptr
                   ? entity
                   : Ekr::tRefCounterPtr<Ekr::tEntity>();
    }
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity = fSpawnLoadoutTurret(player, site, slot, placement);
    const tTurretLogic* turret = entity ? tTurretLogic::fFromEntity(entity.fGetRawPtr()) : nullptr;
    if (turret == nullptr)
    {
        return {};
    }
    // Recorded only after the spawn gave a turret; a record written earlier would have other
    // machines place a turret that does not exist here when the spawn fails.
    node->fBuildActions().fPlaceTurret(tPositionKey::fOf(&site), placement, slot);
    tTurretServices::fGet().fTutorialEvent(1, false, turret->fUnitId());
    return entity;
}

bool tLevelPlayerBotWorld::fIsTurret(Ekr::tEntity& unit) const
{
    return tTurretLogic::fFromEntity(&unit) != nullptr;
}

bool tLevelPlayerBotWorld::fTryToSell(tPlayer& player, Ekr::tEntity& turret) const
{
    tTurretLogic* logic = tTurretLogic::fFromEntity(&turret);
    return logic != nullptr && logic->fTryToSell(&player);
}
// Has two separate ways. The paid one upgrades the turret here through fTryToUpgrade. The unpaid
// one leaves the turret as it is and writes two upgrade records with a paid amount of 0; its true
// result means that the records were written, not that a step started.
bool tLevelPlayerBotWorld::fUpgradeTurret(tPlayer& player, Ekr::tEntity& site, Ekr::tEntity& turret,
                                          bool unpaid) const
{
    tTurretLogic* const logic = tTurretLogic::fFromEntity(&turret);
    // A turret placed this frame joins the scene (and reads its tracks) at the scene's next tick.
    if (logic == nullptr || !fIsPlaced(turret) || turret.fIsAddPending())
    {
        return false;
    }
    const s32 track = fFirstTrackWithAStep(*logic);
    if (!unpaid)
    {
        if (!logic->fTryToUpgrade(&player, track, player.fUserPtr() == nullptr))
        {
            return false;
        }
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                       "Player %d's bot upgrades turret %d: track %d at step %d; his money %d.\n",
                       static_cast<int>(player.fNetSlotIndex()), static_cast<int>(logic->fNetId()),
                       static_cast<int>(track), static_cast<int>(logic->fUpgradeAppliedCount(track)),
                       static_cast<int>(player.fMoney()));
        return true;
    }
    tPlayerActionNode* const node = player.fActionNode();
    if (node == nullptr)
    {
        return false;
    }
    const tPositionKey key = tPositionKey::fOf(&site);
    node->fBuildActions().fUpgradeTurret(key, track, 0);
    node->fBuildActions().fUpgradeTurret(key, track, 0);
    Ekr::fLogPrint(Ekr::LOG_GROUP_NONE, "Player %d's bot tells of two unpaid upgrades of turret %d.\n",
                   static_cast<int>(player.fNetSlotIndex()), static_cast<int>(logic->fNetId()));
    return true;
}

bool tLevelPlayerBotWorld::fTakeOver(tPlayer& player, Ekr::tEntity& turret) const
{
    tTurretLogic* const logic = tTurretLogic::fFromEntity(&turret);
    // The order matters: fTryToUse is the step that acts, so it comes last and is reached only
    // when the turret is placed, in the scene and not upgrading.
    if (logic == nullptr || !fIsPlaced(turret) || turret.fIsAddPending() || logic->fUpgrading() ||
        !logic->fTryToUse(&player))
    {
        return false;
    }
    Ekr::fLogPrint(Ekr::LOG_GROUP_NONE, "Player %d's bot takes over turret %d.\n",
                   static_cast<int>(player.fNetSlotIndex()), static_cast<int>(logic->fNetId()));
    return true;
}

// Records a use of a turret that another player is using, without trying the use here. False when
// the site has no turret, nobody uses it, the player uses it himself or he has no action node.
bool tLevelPlayerBotWorld::fTellTakeOverOfHeld(tPlayer& player, Ekr::tEntity& site) const
{
    tPlayerActionNode* const node = player.fActionNode();
    const tPositionKey key = tPositionKey::fOf(&site);
    const tTurretLogic* const turret = TurretBuildActions::fTurretAt(key);
    const tPlayer* const holder = turret != nullptr ? turret->fFirstUserPlayer() : nullptr;
    if (node == nullptr || holder == nullptr || holder == &player)
    {
        return false;
    }
    node->fBuildActions().fUseUnit(key);
    Ekr::fLogPrint(
        Ekr::LOG_GROUP_NONE,
        "Player %d's bot tells the other machines it takes over turret %d, which player %d uses.\n",
        static_cast<int>(player.fNetSlotIndex()), static_cast<int>(turret->fNetId()),
        static_cast<int>(holder->fNetSlotIndex()));
    return true;
}

// Writes records of two placements, a sale and an upgrade that are not carried out here: no turret
// is spawned or sold and no money moves. It does so only while the player cannot pay for slot 0's
// turret, has a turret of his own standing in the scene and was given some other site.
bool tLevelPlayerBotWorld::fTellUnmadeBuilds(tPlayer& player, const std::vector<Ekr::tEntity*>& sites) const
{
    tPlayerActionNode* const node = player.fActionNode();
    tLoadoutTurret turret;
    if (node == nullptr || !fLoadoutTurret(player, 0, turret) || player.fMoney() >= turret.mPrice)
    {
        return false;
    }
    std::vector<Ekr::tEntity*> others;
    bool ownStands = false;
    for (Ekr::tEntity* site : sites)
    {
        const tTurretLogic* const standing =
            site != nullptr ? TurretBuildActions::fTurretAt(tPositionKey::fOf(site)) : nullptr;
        const bool own = standing != nullptr && standing->fOwnerPlayer() == &player;
        // A turret of his that is still waiting to join the scene does not count as standing, yet
        // its site is kept out of the others as well.
        ownStands = ownStands || (own && standing->fOwnerEntity() != nullptr &&
                                  !standing->fOwnerEntity()->fIsAddPending());
        if (site != nullptr && !own)
        {
            others.push_back(site);
        }
    }
    if (!ownStands || others.empty())
    {
        return false;
    }
    // A sale and an upgrade of another player's turret where one stands, else of none; told
    // only while his money cannot pay that upgrade either.
    tPositionKey sold = tPositionKey::fOf(others.front());
    for (Ekr::tEntity* site : others)
    {
        if (TurretBuildActions::fTurretAt(tPositionKey::fOf(site)) != nullptr)
        {
            sold = tPositionKey::fOf(site);
            break;
        }
    }
    tTurretLogic* const held = TurretBuildActions::fTurretAt(sold);
    const s32 track = held != nullptr ? fFirstTrackWithAStep(*held) : 0;
    // Without a turret at the key, track 0 and the loadout turret's price stand in. With one, its
    // own step price counts: money of 300 passes the earlier test against a price of 500 but stops
    // here at an upgrade costing 250.
    const Ekr::s32 upgradePrice = held != nullptr ? held->fUpgradeCost(track) : turret.mPrice;
    if (player.fMoney() >= upgradePrice)
    {
        return false;
    }
    tNetBuildActionSync& actions = node->fBuildActions();
    const tPositionKey first = tPositionKey::fOf(others.front());
    // With a single other site both keys are the same, and the two placements name that one site.
    const tPositionKey second = tPositionKey::fOf(others.back());
    // Each placement takes its tree id and turret number here, as one made does, so that the
    // ids of the player's later turrets stay those his copies elsewhere give them.
    for (const tPositionKey& key : {first, second})
    {
        // The transform is built from the key's whole x and z with height 0, not from the site's
        // own position.
        Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
        at.fSetTranslation(
            Ekr::Math::tVec3f(static_cast<Ekr::f32>(key.mX), 0.0f, static_cast<Ekr::f32>(key.mZ)));
        actions.fPlaceTurret(key, at, 0);
        // Both counters move once for each recorded placement, in the same pass as the record;
        // dropping either would shift the ids of the turrets he really places later.
        actions.fTakeNextChildId();
        tNetObjectRegistry::fInstance().fPassOverNumber(tNetObjectRegistry::cCategoryTurret, player.fNetId());
    }
    actions.fSellTurret(sold);
    actions.fUpgradeTurret(sold, track, upgradePrice);
    Ekr::fLogPrint(
        Ekr::LOG_GROUP_NONE,
        "Player %d's bot tells of unmade builds: placements at (%d, %d) and (%d, %d), a sale and an "
        "upgrade at (%d, %d); his money %d.\n",
        static_cast<int>(player.fNetSlotIndex()), static_cast<int>(first.mX), static_cast<int>(first.mZ),
        static_cast<int>(second.mX), static_cast<int>(second.mZ), static_cast<int>(sold.mX),
        static_cast<int>(sold.mZ), static_cast<int>(player.fMoney()));
    return true;
}

// Spawns the hero-bot scene below the level and finds the bot in it, or builds one by hand, then
// ties it to the player and his hero. Null comes back only when there is no level entity.
Ekr::tRefCounterPtr<Ekr::tEntity> tLevelPlayerBotWorld::fSpawnHeroBot(tPlayer& player,
                                                                      Ekr::tEntity& hero) const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    Ekr::tEntity* const levelEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
    if (levelEntity == nullptr)
    {
        return {};
    }
    // The hero-bot scene's script makes the scene's entity (or one just below it) a hero bot.
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(
        levelEntity->fSpawnChildImmediate(Ekr::tFilePathPtr(cHeroBotScene)));
    tHeroBot* bot = nullptr;
    if (entity)
    {
        // The scene's own entity is preferred; the children are searched for the first bot only
        // when it has none.
        bot = tHeroBot::fFromEntity(entity.fGetRawPtr());
        entity->fForEachChild(
            [&](Ekr::tEntity& child)
            {
                if (bot == nullptr)
                {
                    bot = tHeroBot::fFromEntity(&child);
                }
            });
    }
    if (bot == nullptr)
    {
        // Without the scene (a tree that lacks it) the bot is made here, on an entity of its own.
        if (entity)
        {
            // A scene that spawned but holds no bot is removed before its replacement is made, so
            // it does not linger in the level.
            entity->fDelete();
        }
        Ekr::tEntity& parent =
            levelEntity->fSceneGraph() != nullptr ? levelEntity->fSceneGraph()->fRootEntity() : *levelEntity;
        // The counted pointer takes the new entity at once and holds it while it waits to join its
        // parent, which the deferred reparenting does later.
        entity = new Ekr::tEntity();
        bot = new tHeroBot();
        entity->fAcquireLogic(bot);
        entity->fReparentDeferred(&parent);
    }
    // Reached on both ways, so a bot from the scene and one made here get the same player and
    // hero.
    bot->fSetPlayer(&player);
    bot->fSetHero(&hero);
    return entity;
}

void tLevelPlayerBotWorld::fOnTeamUnitKilled(Ekr::tEntity& heroBot, Ekr::tEntity* dead,
                                             Ekr::tEntity* killer) const
{
    // An entity that carries no hero bot drops the news.
    if (tHeroBot* const bot = tHeroBot::fFromEntity(&heroBot))
    {
        bot->fOnTeamUnitKilled(tUnitLogic::fFromEntity(dead), tUnitLogic::fFromEntity(killer));
    }
}
} // namespace Gav
