#pragma once

// What turrets ask of the game: the heroes' upgrade files and the upgrades table, the rules of
// the match (invulnerable turrets, the fire lockout, shared turrets, free purchases, versus and
// round-based play), the players' profiles, controllers, sounds and charge displays, tutorial
// events, the action nodes that replicate what a player does to a turret, the online state tree,
// the clock and replacement scenes, the radial menu, the session's players and the viewers of
// world-space controls. The application provides them; these answers are the turrets' without
// it: no files or tables, no rules in force, no players, nothing spawned, shown or heard.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"
#include "game/turret/tTurretLogic.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tPlayer;

class tTurretServices : public tService<tTurretServices>
{
public:
    using tHeroUpgrades = tTurretLogic::tHeroUpgrades;
    using tAction = tTurretLogic::tAction;

    virtual ~tTurretServices() = default;

    // The upgrade files of the heroes; the first table of "DataTables/Upgrades.tab" (null
    // without it).
    virtual std::vector<tHeroUpgrades> fHeroUpgrades() { return {}; }
    virtual const Ekr::lip::tDataTable* fUpgradesTable() { return nullptr; }
    // The rules of the match: turrets take no damage, no turret fires, more than one player may
    // use a turret at once, purchases cost nothing, versus or customize play (upgrades unlocked
    // while Gameplay_Turrets_UpgradesUnlockedInMP), round-based versus play.
    virtual bool fTurretsInvulnerable() { return false; }
    virtual bool fFireLockout() { return false; }
    virtual bool fSharedTurrets() { return false; }
    virtual bool fPurchasesIgnoreMoney() { return false; }
    virtual bool fVersusOrCustomize() { return false; }
    virtual bool fRoundBasedVersus() { return false; }
    // The player's profile: whether the step key is locked for it.
    virtual bool fStepLocked(tPlayer& /*player*/, const Ekr::tStringPtr& /*stepKey*/) { return false; }
    virtual void fTutorialEvent(Ekr::s32 /*kind*/, bool /*flag*/, const Ekr::tStringPtr& /*unitId*/) {}
    // The player's action node hears of what the player did to the turret (in a networked game).
    virtual void fActionNode(tPlayer& /*player*/, tAction /*action*/, Ekr::s32 /*track*/,
                             tTurretLogic& /*turret*/)
    {
    }
    // In an online game, a turret that is on no vehicle and has no state tree yet joins the tree
    // of the player it was placed for (his build actions), else of this machine's session player.
    virtual void fJoinOnlineTree(tTurretLogic& /*turret*/) {}
    // The clock scene of the player's hero (large or small) below the turret's entity (null
    // while not loaded); false where the game spawns no clocks.
    virtual bool fSpawnClock(tPlayer* /*player*/, bool /*large*/, Ekr::tEntity& /*parent*/,
                             Ekr::tEntity*& /*clock*/)
    {
        return false;
    }
    // The scene of a unit id and country spawned below the parent; null while it is not loaded.
    virtual Ekr::tEntity* fSpawnUnitScene(const Ekr::tStringPtr& /*unitId*/,
                                          const Ekr::tStringPtr& /*country*/, Ekr::tEntity& /*parent*/)
    {
        return nullptr;
    }
    // The scene of a unit id and country spawned below the parent at once (null while it is not
    // loaded), where the game can spawn scenes at once.
    virtual bool fSpawnsScenesNow() const { return false; }
    virtual Ekr::tEntity* fSpawnUnitSceneNow(const Ekr::tStringPtr& /*unitId*/,
                                             const Ekr::tStringPtr& /*country*/, Ekr::tEntity& /*parent*/)
    {
        return nullptr;
    }
    virtual void fRefreshRadialMenu(tPlayer& /*player*/) {}
    // Every player of the session, and the session's local primary player in multiplayer
    // sessions (null otherwise).
    virtual std::vector<tPlayer*> fPlayers() { return {}; }
    // The players of the team; online, with the copies of the other machines' seats on it.
    virtual std::vector<tPlayer*> fTeamSeats(Ekr::s32 team);
    virtual tPlayer* fLocalPrimaryPlayer() { return nullptr; }
    virtual bool fOverchargeActive(tPlayer& /*player*/) { return false; }
    // Posts the sound-engine event on the player's audio source.
    virtual void fPlayerAudio(tPlayer& /*player*/, Ekr::u32 /*eventId*/) {}
    // Whether the player's controller holds the fire button (button 35 of input set 2).
    virtual bool fFireHeld(tPlayer& /*player*/) { return false; }
    // The player's aim stick (x right, y up).
    virtual Ekr::Math::tVec2f fAimStick(tPlayer& /*player*/) { return Ekr::Math::tVec2f(0.0f, 0.0f); }
    // The player's in-game charge display: the charge or, when flagged, the threshold.
    virtual void fChargeDisplay(tPlayer& /*player*/, Ekr::f32 /*value*/, bool /*threshold*/) {}
    // The players whose users see world-space controls: local ones whose viewport is not
    // virtual, and with `remote` also those of the other machines; in player order.
    virtual std::vector<Ekr::s32> fControlViewers(bool /*remote*/) { return {}; }
};
} // namespace Gav
