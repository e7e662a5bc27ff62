// What turrets ask of the application (tGameTurretServices): the upgrade rows, the build clock of the
// player's hero and the scenes that replace a turret (each spawned only once its file has loaded), the
// session's players with their fire buttons, sounds and charge displays, the tutorial events
// and the match's mode, and the users its world-space controls are made for.

#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/controls/tGameController.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <string>
#include <vector>

namespace Gav
{
namespace
{
// The player's fire button: action 35 of input set 2.
constexpr Ekr::u32 cFireInputSet = 2;
constexpr Ekr::u32 cFireAction = 35;

// The scene below the parent (at once when asked) when its file has loaded; null while it has
// not (nothing here waits for a load in the middle of a frame).
Ekr::tEntity* fSpawnLoaded(Ekr::tResourceDepot& depot, const Ekr::tFilePathPtr& path, Ekr::tEntity& parent,
                           bool now = false)
{
    if (path.fEmpty())
    {
        return nullptr;
    }
    const Ekr::tResourceId id = Ekr::fResourceIdFromPath(path);
    const Ekr::tResourcePtr resource = id.mClassId != 0 ? depot.fQuery(id) : Ekr::tResourcePtr();
    if (!resource || !resource->fIsLoaded())
    {
        return nullptr;
    }
    return now ? parent.fSpawnChildImmediate(path) : parent.fSpawnChild(path);
}

// The build site the turret stands on: the first entity from the turret upwards with a site's
// logic; null when there is none.
Ekr::tEntity* fSiteOf(const tTurretLogic& turret)
{
    for (Ekr::tEntity* entity = turret.fOwnerEntity(); entity != nullptr; entity = entity->fParent())
    {
        if (tBuildSiteLogic::fFromEntity(entity) != nullptr)
        {
            return entity;
        }
    }
    return nullptr;
}

// Whether the current level's switch is on; off outside a level.
template <Ekr::s32 tLevelLogic::*cSwitch>
bool fLevelSwitch()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr && level->*cSwitch != 0;
}

// The mode of the match being played; null outside a level.
const tGameMode* fMatchMode()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr ? &level->fGameMode() : nullptr;
}
} // namespace

const Ekr::lip::tDataTable* tGameTurretServices::fUpgradesTable()
{
    return mApp.fUpgradesTable();
}

bool tGameTurretServices::fVersusOrCustomize()
{
    const tGameMode* mode = fMatchMode();
    return mode != nullptr && (mode->fIsVersus() || mode->fHas(tGameMode::cCustomise));
}

bool tGameTurretServices::fRoundBasedVersus()
{
    const tGameMode* mode = fMatchMode();
    return mode != nullptr && mode->fIsVersus() && mode->fHas(tGameMode::cRoundBased);
}

std::vector<Ekr::s32> tGameTurretServices::fControlViewers(bool remote)
{
    std::vector<Ekr::s32> viewers;
    for (Ekr::u32 i = 0; i < mApp.fPlayers().fCount(); ++i)
    {
        const tPlayer* player = mApp.fPlayers()[i].fGetRawPtr();
        if (player == nullptr)
        {
            continue;
        }
        const bool local = player->fIsLocalUser();
        if ((local && player->fUser() != nullptr && !player->fUser()->fIsViewportVirtual()) ||
            (remote && !local))
        {
            viewers.push_back(static_cast<Ekr::s32>(i));
        }
    }
    return viewers;
}

std::vector<tPlayer*> tGameTurretServices::fPlayers()
{
    std::vector<tPlayer*> players;
    for (const tPlayerPtr& player : mApp.fPlayers())
    {
        if (player)
        {
            players.push_back(player.fGetRawPtr());
        }
    }
    return players;
}

std::vector<tPlayer*> tGameTurretServices::fTeamSeats(Ekr::s32 team)
{
    Ekr::tGrowableArray<tPlayer*> members;
    mApp.fTeamSeats(team, members);
    return std::vector<tPlayer*>(members.begin(), members.end());
}

// In a session of several players the turret's driver is the local primary player when it
// uses the turret.
tPlayer* tGameTurretServices::fLocalPrimaryPlayer()
{
    const tGameMode* mode = fMatchMode();
    tPlayer* primary = mApp.fPlayer(0);
    return mode != nullptr && !mode->fIsSinglePlayer() && primary != nullptr && primary->fIsLocalUser()
               ? primary
               : nullptr;
}

bool tGameTurretServices::fOverchargeActive(tPlayer& player)
{
    return player.fOverchargeActive();
}

// In a networked game the player's build-action queue hears of upgrades, repairs and sales
// by the key of the turret's build site; a replacement turret is queued nothing, but gets its
// state tree below the queue (unless its spawn already gave it one).
void tGameTurretServices::fActionNode(tPlayer& player, tAction action, Ekr::s32 track, tTurretLogic& turret)
{
    tPlayerActionNode* node = player.fActionNode();
    if (node == nullptr)
    {
        return;
    }
    const tPositionKey site = tPositionKey::fOf(fSiteOf(turret));
    tNetBuildActionSync& actions = node->fBuildActions();
    switch (action)
    {
        case tTurretLogic::cActionUpgrade:
            // Told as the purchase was made, before the step is taken: the step's price is what
            // the player paid (nothing where the level's purchases cost nothing).
            actions.fUpgradeTurret(
                site, track,
                tTurretServices::fGet().fPurchasesIgnoreMoney() ? 0 : turret.fUpgradeCost(track));
            break;
        case tTurretLogic::cActionRepair:
            actions.fRepairTurret(site);
            break;
        case tTurretLogic::cActionSell:
            actions.fSellTurret(site);
            break;
        case tTurretLogic::cActionUse:
            actions.fUseUnit(site);
            break;
        case tTurretLogic::cActionEndUse:
            actions.fEndUse(site);
            break;
        case tTurretLogic::cActionReplaced:
            if (turret.fOwnerEntity() != nullptr && turret.fStateEventQueue() == nullptr)
            {
                tNetTurretSync::fAddTurretTree(actions, *turret.fOwnerEntity(), player.fNetId());
            }
            break;
    }
}

// An online game's turret joins the tree of the player it was placed for, below his build
// actions, where every other machine's replay of his placement puts it too; a turret nobody
// placed joins the tree of this machine's primary player.
void tGameTurretServices::fJoinOnlineTree(tTurretLogic& turret)
{
    const tGameMode* mode = fMatchMode();
    tPlayer* const owner = turret.fOwnerPlayer();
    if (tPlayerActionNode* const placed = owner != nullptr ? owner->fActionNode() : nullptr;
        placed != nullptr && mode != nullptr && mode->fIsNetworked() && turret.fOwnerEntity() != nullptr)
    {
        tNetTurretSync::fAddTurretTree(placed->fBuildActions(), *turret.fOwnerEntity(), owner->fNetId());
        return;
    }
    tPlayer* const player = mApp.fPlayer(0);
    tPlayerActionNode* const node = player != nullptr ? player->fActionNode() : nullptr;
    if (mode != nullptr && mode->fIsNetworked() && node != nullptr && turret.fOwnerEntity() != nullptr)
    {
        tNetTurretSync::fAddTurretTree(*node, *turret.fOwnerEntity(), player->fNetId());
    }
}

void tGameTurretServices::fPlayerAudio(tPlayer& player, Ekr::u32 eventId)
{
    if (Ekr::tAudioSource* source = player.fAudioSource())
    {
        source->fPostEvent(eventId);
    }
}

// A player aims a turret with the turrets' aim stick of his controller: the gamepad's right
// stick (the left one south-paw), or the mouse's movement as a stick on keyboard and mouse.
Ekr::Math::tVec2f tGameTurretServices::fAimStick(tPlayer& player)
{
    return player.fGameController().fAimStick(cFireInputSet);
}

bool tGameTurretServices::fFireHeld(tPlayer& player)
{
    return player.fGameController().fButtonHeld(cFireInputSet, cFireAction);
}

// The charge meter of a local player's in-game HUD shows the charge or the threshold.
void tGameTurretServices::fChargeDisplay(tPlayer& player, Ekr::f32 value, bool threshold)
{
    if (player.fIsLocalUser())
    {
        tLevelLogic::fHud().fCall(mApp.fPlayerIndex(&player),
                                  threshold ? "tInGameRoot.fChargeThreshold" : "tInGameRoot.fChargeUpdate",
                                  std::to_string(value));
    }
}

// The turret's tutorial events carry its row key; the flag (an upgrade that maxed every
// track, a rescuing repair) is bit 0.
void tGameTurretServices::fTutorialEvent(Ekr::s32 kind, bool flag, const Ekr::tStringPtr& unitId)
{
    tTutorialEvent event = tTutorialEvent::fConstruct(kind, -1);
    event.mCurrentUnitId = unitId;
    if (flag)
    {
        event.fSetFlag(0);
    }
    tTutorialEvent::fFire(event);
}

// The level's tutorial switches: turrets lose no health under "TutDisableDepleteTurretHealth",
// upgrades cost nothing under "TutFreeUpgrades" and more than one player may use a turret
// under "TutAllowCoopTurrets". A player's turret may not fire while "TutDisableUse" holds:
// the versus rounds set it through their preparation and summary phases, when no player's
// turret should shoot (AI turrets still do).
bool tGameTurretServices::fTurretsInvulnerable()
{
    return fLevelSwitch<&tLevelLogic::mTutDisableDepleteTurretHealth>();
}

bool tGameTurretServices::fPurchasesIgnoreMoney()
{
    return fLevelSwitch<&tLevelLogic::mTutFreeUpgrades>();
}

bool tGameTurretServices::fSharedTurrets()
{
    return fLevelSwitch<&tLevelLogic::mTutAllowCoopTurrets>();
}

bool tGameTurretServices::fFireLockout()
{
    return fLevelSwitch<&tLevelLogic::mTutDisableUse>();
}

// The heroes' own data files as the UI data store keeps them, with their countries.
std::vector<tTurretServices::tHeroUpgrades> tGameTurretServices::fHeroUpgrades()
{
    std::vector<tTurretLogic::tHeroUpgrades> heroes;
    for (const tGameFuiDataStore::tHeroEntry& entry : tGameFuiDataStore::fInstance().fHeroes())
    {
        heroes.push_back(
            {tHeroTable::fInstance().fCountry(entry.mRef.fRow()), entry.mRef.fRow(), entry.mRef.fResource()});
    }
    return heroes;
}

// An upgrade step is locked until the profile's record of the player's current hero has
// unlocked it among the turret upgrades ("tu"); with no hero record nothing is locked.
bool tGameTurretServices::fStepLocked(tPlayer& player, const Ekr::tStringPtr& key)
{
    static const Ekr::tStringPtr cTurretUpgrades("tu");
    const tHeroRecord* record = player.fProfile().fCurrentHeroRecord();
    return record != nullptr && !record->fIsItemUnlocked(cTurretUpgrades, key);
}

bool tGameTurretServices::fSpawnClock(tPlayer* player, bool large, Ekr::tEntity& parent, Ekr::tEntity*& clock)
{
    const tHeroConfigInfo* hero = player != nullptr ? player->fProfile().fCurrentHeroConfig() : nullptr;
    clock = hero != nullptr
                ? fSpawnLoaded(mApp.fResourceDepot(),
                               tHeroTable::fInstance().fBaseClockPath(hero->fRow(), large), parent)
                : nullptr;
    return true;
}

Ekr::tEntity* tGameTurretServices::fSpawnUnitScene(const Ekr::tStringPtr& unitId,
                                                   const Ekr::tStringPtr& country, Ekr::tEntity& parent)
{
    return fSpawnLoaded(mApp.fResourceDepot(), mApp.fDataTableFilePath(unitId, country), parent);
}

bool tGameTurretServices::fSpawnsScenesNow() const
{
    return true;
}

Ekr::tEntity* tGameTurretServices::fSpawnUnitSceneNow(const Ekr::tStringPtr& unitId,
                                                      const Ekr::tStringPtr& country, Ekr::tEntity& parent)
{
    return fSpawnLoaded(mApp.fResourceDepot(), mApp.fDataTableFilePath(unitId, country), parent, true);
}

void tGameAppServiceSet::fInstallTurretServices()
{
    mTurretServices = std::make_unique<tGameTurretServices>(mApp);
    tTurretServices::fInstall(*mTurretServices);
}
} // namespace Gav
