#pragma once

// What a player asks of the game application that owns it: the game mode, the level's ticket
// count, the other local players, the local users and the scene graph of the level. The
// application installs its answers when it starts; without a host a player sees a
// single-player game in the front end with no tickets, no other players and no scene graph.
// A test installs its host for a scope (tPlayerHost::tScoped).

#include "game/level/tWaveList.hpp"
#include "game/level/data/tGameMode.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/services/tService.hpp"
#include "game/uidata/tScoreTable.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <array>
#include <string>

#include <vector>

namespace Ekr
{
namespace Time
{
class tDateTime;
}
class tCameraController;
class tEntity;
class tLogic;
namespace lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace lip
class tSceneGraph;
class tScriptObjectPtr;
class tStringPtr;
class tUser;
} // namespace Ekr

namespace Gav
{
class tPlayer;
struct tContentManifest;
class tPlayerBotWorld;
class tTutorialEvent;
class tWeapon;

// A weapon of the unit a player holds, and whether it is the one in use.
struct tPlayerWeapon
{
    tWeapon* mWeapon = nullptr;
    bool mInUse = false;
};

class tPlayerHost : public tService<tPlayerHost>
{
public:
    // While a host is installed, the leaderboard writes that reach the platform are handed to the
    // players of their users.
    static void fOnInstalled(tPlayerHost* installed) noexcept;

    virtual ~tPlayerHost() = default;

    // The level's game mode: co-operative play, and the front end.
    virtual bool fIsCoOp() const { return false; }
    virtual bool fIsFrontEnd() const { return true; }
    // The level's ticket allowance.
    virtual Ekr::s32 fTicketCount() const { return 0; }
    // The first local player other than the given one, or null.
    virtual tPlayer* fOtherLocalPlayer(const tPlayer*) const { return nullptr; }
    // The user's index among the local users; 0 when not found.
    virtual Ekr::s32 fLocalUserIndex(const Ekr::tUser* user) const;
    // The player the application treats as its primary one, or null.
    virtual tPlayer* fPrimaryPlayer() const { return nullptr; }
    // Whether a level is loaded (outside the loading phases).
    virtual bool fLevelLoaded() const { return false; }
    // Local co-operative or versus play on one screen: the lens narrows.
    virtual bool fIsLocalSplitScreen() const { return false; }
    // The level's camera path of that name, or null when it has none (the level then hears
    // that the path is over).
    virtual Ekr::tCameraController* fMakeCameraPath(tPlayer&, const Ekr::tStringPtr&, bool) const
    {
        return nullptr;
    }
    virtual void fOnCameraPathOver(const Ekr::tStringPtr&) const {}
    // The level's fly-in caption while the primary player's camera path runs, with its skip
    // button for a skippable path.
    virtual void fShowFlyInCaption(bool /*skippable*/) const {}
    virtual void fHideFlyInCaption() const {}
    // Round-based play (rounds of waves): a camera path that ends leaves the view to the round.
    virtual bool fIsRoundBased() const { return false; }
    // The scene graph players join while a level runs; null when there is none.
    virtual Ekr::tSceneGraph* fSceneGraph() const { return nullptr; }
    // Whether the pause handling shows a menu on that viewport.
    virtual bool fPauseMenuOnViewport(Ekr::s32) const { return false; }
    // Whether the post effects show the film-grain look on that viewport (a look with film
    // grain in force, a fade or a health effect).
    virtual bool fPostEffectsActive(Ekr::s32) const { return false; }
    // The height the level measures its camera heights from; false without a level logic.
    virtual bool fLevelReferenceHeight(Ekr::f32&) const { return false; }
    // The pause handling forgets the viewport of a local player whose level has ended.
    virtual void fOnViewportGone(Ekr::s32) const {}
    // Units and waves: the level's controllable unit of that name (null for none); a unit the
    // player is asked to use; the current hero's wave sheet with the wave list its row makes for
    // the player, and whether the player's profile has that wave unlocked.
    virtual Ekr::tEntity* fFindControllableUnit(const Ekr::tStringPtr&) const { return nullptr; }
    virtual void fUseUnit(tPlayer&, Ekr::tEntity&) const {}
    // What a player reads of the unit it takes or leaves: the unit's id and type, and for a
    // turret whether its weapon station lets the player switch with the d-pad, its overcharge
    // value and the kill count of its overcharge.
    struct tUnitFacts
    {
        Ekr::tStringPtr mName;
        Ekr::s32 mType = 15;
        bool mStationAllowsSwitch = false;
        Ekr::f32 mOvercharge = 0.0f;
        Ekr::f32 mOverchargeKills = 0.0f;
        // The weapon id of the unit's first weapon; empty without one.
        Ekr::tStringPtr mFirstWeaponId;
        // A turret's quick-switch camera setting.
        bool mQuickSwitchCamera = false;
    };
    virtual tUnitFacts fUnitFacts(const Ekr::tLogic&) const { return {}; }
    // The unit's weapons, appended in station, bank and weapon order; one is in use while it
    // and its bank are enabled. Nothing for a logic that is no unit.
    virtual void fListUnitWeapons(const Ekr::tLogic&, std::vector<tPlayerWeapon>&) const {}
    // The hero and the quick switch: the level's hero spawn point of the index (false for none;
    // the level keeps 8); the player's current hero spawned under the level's entity, marked a
    // hero with its loadout and entity flag 2, owned by the player and moved to the transform
    // (null when none can be); the hero row's round-based hit-point and damage modifiers (0
    // without those columns); the unit's two multipliers; the level's current round count; the
    // level's controllable units in list order.
    virtual bool fHeroSpawnPoint(Ekr::u32 /*index*/, Ekr::Math::tMat3f& /*at*/) const { return false; }
    virtual Ekr::tEntity* fSpawnHeroUnit(tPlayer&, const Ekr::Math::tMat3f& /*at*/) const { return nullptr; }
    virtual void fHeroRoundModifiers(const tPlayer&, Ekr::f32& hitPoints, Ekr::f32& damage) const
    {
        hitPoints = damage = 0.0f;
    }
    virtual void fSetUnitMultipliers(Ekr::tEntity&, Ekr::f32 /*hitPoints*/, Ekr::f32 /*damage*/) const {}
    virtual Ekr::u32 fCurrentRound() const { return 0; }
    virtual std::vector<Ekr::tEntity*> fControllableUnits() const { return {}; }
    // Units the player takes as its own: a scene spawned below the level's entity (null
    // without a level or when none spawns); the unit made the player's (its owner, so its team;
    // a hero marked as one, its loadout on it; a unit the player built marked so); the hero's
    // or the vehicle's replicated state in the player's network node (nothing until that
    // state exists).
    enum class tAdoption
    {
        cHero,
        cVehicle,
        cOther
    };
    virtual Ekr::tEntity* fSpawnLevelChild(const Ekr::tFilePathPtr&) const { return nullptr; }
    virtual void fAdoptUnit(tPlayer&, Ekr::tEntity&, tAdoption, bool /*playerBuilt*/) const {}
    virtual void fAddNetUnitState(tPlayer&, Ekr::tEntity&, tAdoption) const {}
    // Purchases in a level: the charger's vehicle of that index bought for the player (its
    // answer; 0 by default); whether the hero's weapon of the slot is full (rounds and reserve);
    // the hero armed again for the slot after its equipment changed; the turret of the id and
    // the player's country built on the site for the player (the site's old unit taken off, the
    // site owned by the player, the turret marked as built by a player; null when none spawns);
    // the unit tables' icon, type icon and size of a unit of the player's country.
    virtual Ekr::s32 fPurchaseVehicle(tPlayer&, Ekr::tEntity& /*charger*/, Ekr::s32 /*index*/) const
    {
        return 0;
    }
    virtual bool fHeroWeaponFull(const tPlayer&, Ekr::u32 /*slot*/) const { return false; }
    virtual void fReequipHero(tPlayer&, Ekr::tEntity& /*hero*/, Ekr::u32 /*slot*/) const {}
    virtual Ekr::tEntity* fBuildTurret(tPlayer&, Ekr::tEntity& /*site*/,
                                       const Ekr::tStringPtr& /*turret*/) const
    {
        return nullptr;
    }
    // A unit's wave icon, its type's icon and its icon of kind 4 (the one a build site's ring
    // offers it with).
    struct tUnitIcons
    {
        Ekr::tFilePathPtr mIcon;
        Ekr::tFilePathPtr mTypeIcon;
        Ekr::tFilePathPtr mOfferIcon;
        Ekr::s32 mSize = 0;
    };
    // A turret's upgrade sheets (its hero's turret and upgrade sheets), its row in the first
    // and the upgrades bought on each of its three tracks; false for a unit that is none.
    struct tTurretUpgrades
    {
        const Ekr::lip::tDataTable* mTurrets = nullptr;
        const Ekr::lip::tDataTable* mUpgrades = nullptr;
        Ekr::s32 mRow = -1;
        std::array<Ekr::s32, 3> mBought{};
    };
    virtual bool fTurretUpgrades(const Ekr::tEntity&, tTurretUpgrades&) const { return false; }
    // The only unit the level lets the player place (a tutorial's); empty when any may be.
    virtual Ekr::tStringPtr fOnlyPlaceableUnit() const { return {}; }
    virtual tUnitIcons fUnitIcons(const Ekr::tStringPtr& /*unit*/, const Ekr::tStringPtr& /*country*/) const
    {
        return {};
    }
    // One player at a time acts while the application's single-active-player mode is on: a
    // quick switch takes the other local player on the same unit along.
    virtual bool fSingleActivePlayer() const { return false; }
    // The unit's sound source hears whether a player controls it (1) or not (0).
    virtual void fSetUnitControlled(Ekr::tLogic&, Ekr::f32 /*controlled*/) const {}
    // The health (0 to 1) of the level's goal box of the team; false without one.
    virtual bool fGoalBoxHealth(Ekr::s32 /*team*/, Ekr::f32& /*health*/) const { return false; }
    // The damage post effect of the viewport: on with the strength and intensity, or off.
    virtual void fSetDamageEffect(Ekr::s32 /*viewport*/, Ekr::f32 /*strength*/, Ekr::f32 /*intensity*/) const
    {
    }
    virtual void fClearDamageEffect(Ekr::s32 /*viewport*/) const {}
    // The player whose inputs become the level's tutorial input events: the primary player.
    virtual const tPlayer* fTutorialPlayer() const { return fPrimaryPlayer(); }
    // Hands the tutorial event to the current level (nothing without one).
    virtual void fFireTutorialEvent(const tTutorialEvent& event) const;
    // The player's in-game menu shows the UI message; nothing without one.
    virtual void fShowInGameMessage(tPlayer&, Ekr::s32 /*message*/) const {}
    // The current hero's own data file, whose tables 0 to 2 list the perks of its three perk
    // slots; null without one.
    virtual const Ekr::lip::tDataTableFile* fHeroDataFile(const tPlayer&) const { return nullptr; }
    // The current hero's set-up script ("SetupFunctions") loaded, its functions defined in the
    // script root; false when it has none or it does not load.
    virtual bool fLoadHeroSetupScript(const tPlayer&) const { return false; }
    // The file of the game's "Barrages" and "BarrageEffects" tables; null without one.
    virtual const Ekr::lip::tDataTableFile* fBarrageTables() const { return nullptr; }
    // The data file of the hero on that row of the hero table; null without one.
    virtual const Ekr::lip::tDataTableFile* fHeroDataFileOfRow(Ekr::s32 /*row*/) const { return nullptr; }
    // The player's selection of the unit began (true) or ended (false).
    virtual void fOnUnitSelection(tPlayer&, Ekr::tEntity&, bool /*selected*/) const {}
    virtual const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const { return nullptr; }
    virtual tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32) const { return {}; }
    virtual bool fWaveUnlocked(const tPlayer&, const Ekr::tStringPtr&) const { return true; }
    // The HUD: the script file of an entry of the application's HUD script table (null for
    // none), the number of local players, the element's canvas joins the HUD layer of that
    // name, and the team's ration-ticket score.
    virtual Ekr::tResourcePtr fHudScript(Ekr::u32 /*slot*/) const { return {}; }
    virtual Ekr::u32 fLocalPlayerCount() const { return 1; }
    virtual void fAddToHudLayer(Ekr::tScriptObjectPtr&, const std::string& /*layer*/) const {}
    virtual Ekr::f32 fRationTicketScore(Ekr::s32 /*team*/) const { return 0.0f; }
    // The whole seconds the player has left to choose its versus waves; 0 outside a level.
    virtual Ekr::s32 fVersusWaveSelectCountdown(const tPlayer&) const { return 0; }
    // The health (0 to 1) of the unit the player controls; false when it has none.
    virtual bool fUnitHealth(const Ekr::tLogic&, Ekr::f32& /*health*/) const { return false; }
    // The application's message box of the two localisation ids, and a UI event raised on the
    // application's UI root with the player.
    virtual void fShowMessageBox(const char* /*titleId*/, const char* /*textId*/) const {}
    virtual void fRaiseUIEvent(const char* /*event*/, tPlayer&) const {}
    // The system menu's notification for the player: the title's localisation key, a description
    // (may be empty) and a value; 0 without a system menu.
    virtual Ekr::s32 fShowNotification(tPlayer&, const char* /*titleKey*/, const std::string& /*description*/,
                                       Ekr::s32 /*value*/) const
    {
        return 0;
    }
    // Whether the primary player's profile belongs to another platform account than the one
    // signed in; the player's actions are not synchronised meanwhile.
    virtual bool fHasNonMatchingOrviaId() const { return false; }
    // While true the periodic news and feed refreshes wait (their time stays due).
    virtual bool fOnlineRefreshesHeld() const { return false; }
    // The store's tables are loaded again once the player's web server is chosen (its prices
    // come from that server).
    virtual void fReloadStoreTables(tPlayer&) const {}
    // The folder the content packages are kept in (empty: none, and no content update runs),
    // and the manifest of the packages a player's content update ended with, which the game
    // then holds the folder to.
    virtual Ekr::tFilePathPtr fContentFolder() const { return {}; }
    virtual void fTakeContentManifest(const tContentManifest&) const {}
    // The money display of the Flash UI is refreshed at the next game tick.
    virtual void fRefreshMoneyDisplay() const {}
    // The player bound to the user, or null.
    virtual tPlayer* fPlayerByUser(const Ekr::tUser*) const { return nullptr; }
    // The experience and the tokens a medal (0 none to 4 platinum) is worth.
    virtual Ekr::u32 fMedalXP(Ekr::s32 /*medal*/) const { return 0; }
    virtual Ekr::s32 fMedalTokens(Ekr::s32 /*medal*/) const { return 0; }
    // A profile's settings for the game: music and sound-effect volumes and brightness as
    // fractions, the listening mode (0 to 2).
    virtual void fApplyProfileSettings(Ekr::f32 /*music*/, Ekr::f32 /*sfx*/, Ekr::f32 /*brightness*/,
                                       Ekr::u32 /*listeningMode*/) const
    {
    }

    // Kills and combos: the level's rules (combo counts grouped by five, combo texts and the
    // payouts of kills that are no real units suppressed, overcharges and combo barrages
    // blocked), versus play, and what a kill shows and changes outside the player.
    virtual bool fGroupedCombos() const { return false; }
    virtual bool fSuppressComboTexts() const { return false; }
    virtual bool fSuppressNonUnitKills() const { return false; }
    virtual bool fOverchargeBlocked() const { return false; }
    virtual bool fComboBarrageBlocked() const { return false; }
    virtual bool fIsVersus() const { return false; }
    // The level's two statistics switches: the first keeps payback and overkill statistics
    // from counting, the second overkill statistics.
    virtual bool fStatsSwitch(Ekr::u32 /*index*/) const { return false; }
    // Whether the position lies inside a goal box of the team (the first such box decides).
    virtual bool fInGoalBoxOfTeam(Ekr::s32 /*team*/, const Ekr::Math::tVec3f& /*position*/) const
    {
        return false;
    }
    // The players of the team in the networked session's lobby; 0 outside a running session.
    virtual Ekr::u32 fSessionTeamMates(Ekr::s32 /*team*/) const { return 0; }
    // The first valid player of the application's list other than the given one, or null.
    virtual tPlayer* fFirstOtherPlayer(const tPlayer*) const { return nullptr; }
    // The combo count an overcharge of the unit starts from (the game's table by the unit's
    // type and the country).
    virtual Ekr::u32 fOverchargeCount(const Ekr::tLogic*, const Ekr::tStringPtr&) const { return 0; }
    // Money texts show plain numbers instead of money strings.
    virtual bool fPlainMoneyNumbers() const { return false; }
    // A floating text over the world for the player's user.
    virtual void fShowFloatingText(const tPlayer&, const tFloatingText&) const {}
    virtual void fPlayEffect(const Ekr::tStringPtr&, const Ekr::Math::tVec3f&) const {}
    virtual void fOnPlayerEvent(tPlayer&, const tPlayerEvent&) const {}
    // The battery of the vehicle the player drives grows (to at most 1).
    virtual void fAddVehicleBattery(tPlayer&, Ekr::f32) const {}
    // Seconds added to (negative: taken from) the level's time.
    virtual void fAddLevelTime(Ekr::f32) const {}
    virtual void fAddToScoreDisplay(Ekr::s32) const {}
    // The level script hears the points a finished mini game (a bombing run) earned.
    virtual void fExtraMiniGamePoints(Ekr::f32) const {}
    // A character was killed by a known unit: its follow-up (ragdoll, voice) is queued.
    virtual void fQueueKillFollowUp(const tKillVictim&) const {}
    // The player's profile brought new hero records while the front end runs: its level logic,
    // when there is one, sets up the player's front-end display again (the value is passed on).
    virtual void fRefreshPlayerHero(tPlayer&, Ekr::u32 /*value*/) const {}

    // The action bar: the icon of a vehicle of the country, a unit's scene file for the country,
    // and the drop of a delivery box carrying the unit (started from the unit-path start name
    // when one is given). The box lands at the transform, or, for the identity, near the
    // player's side of the level; the transform becomes the one the box took. The box that
    // carries the unit; null, with the identity, when no box came or the box lacks one of its
    // script methods.
    virtual Ekr::tFilePathPtr fVehicleIcon(const Ekr::tStringPtr& /*vehicle*/,
                                           const Ekr::tStringPtr& /*country*/) const
    {
        return {};
    }
    virtual Ekr::tFilePathPtr fUnitScenePath(const Ekr::tStringPtr& /*unit*/,
                                             const Ekr::tStringPtr& /*country*/) const
    {
        return {};
    }
    virtual Ekr::tEntity* fDeliverUnit(tPlayer&, const Ekr::tFilePathPtr& /*box*/,
                                       const Ekr::tFilePathPtr& /*unit*/, Ekr::Math::tMat3f& at,
                                       const Ekr::tStringPtr& /*startName*/) const
    {
        at = Ekr::Math::tMat3f::cIdentity;
        return nullptr;
    }
    // A delivered unit the match's host refused leaves the level; a vehicle's riders get out
    // first, so that a hero inside stays.
    virtual void fRemoveDeliveredUnit(tPlayer&, Ekr::tEntity& unit) const;
    // A delivered unit's arrival sound (empty for none), and the sound event posted on the audio
    // system's global source.
    virtual Ekr::tStringPtr fUnitArrivalSound(const Ekr::tStringPtr& /*unit*/,
                                              const Ekr::tStringPtr& /*country*/) const
    {
        return {};
    }
    virtual void fPostGlobalSound(const Ekr::tStringPtr& event) const;
    // The level's spawn point of a boss delivery for the unit and the team; false for none.
    virtual bool fBossSpawnPoint(const Ekr::tStringPtr& /*unit*/, Ekr::s32 /*team*/,
                                 Ekr::Math::tMat3f& /*at*/) const
    {
        return false;
    }

    // While the level blocks the radial action menu it stays closed.
    virtual bool fActionMenuBlocked() const { return false; }

    // Level results: the game mode of the level (the front end's without a host), the level's
    // two completion measures for the team (0 and 1 without a level), the most rounds any of
    // its wave lists has played, the application's result-counting word, and its score tables
    // evaluated for the scoring set ("Campaign", "Survival" or "Versus"; every output at score
    // 0 and medal 5 without them).
    virtual tGameMode fGameMode() const
    {
        tGameMode mode;
        mode.mState = tGameMode::cStateFrontEnd;
        return mode;
    }
    // The levels of the current level's campaign in their order, each by its level table, row
    // and tags; none outside a campaign.
    struct tCampaignLevel
    {
        Ekr::tStringPtr mTable;
        Ekr::tStringPtr mRow;
        std::vector<Ekr::tStringPtr> mTags;
    };
    virtual std::vector<tCampaignLevel> fCampaignLevels() const { return {}; }
    // The level as the player bot sees it; an empty level by default.
    virtual const tPlayerBotWorld& fBotWorld() const;
    // The level table and row of the current level; false without one.
    virtual bool fCurrentLevelKeys(Ekr::tStringPtr& /*table*/, Ekr::tStringPtr& /*row*/) const
    {
        return false;
    }
    // The weekly war the current level is a mission of; empty for any other level.
    virtual Ekr::tStringPtr fCurrentWeeklyWarKey() const { return {}; }
    // The current level is its campaign's final mission.
    virtual bool fIsFinalCampaignLevel() const { return false; }
    // The level's map type (the level tables' order: 0 front end, 1 head to head, 2 offense,
    // 3 survival, 4 mini game, 5 development, 6 war, 7 and up the campaigns); -1 without one.
    virtual Ekr::s32 fMapType() const { return -1; }
    // The text of the current level's row in the column; empty without one.
    virtual Ekr::tStringPtr fCurrentLevelText(const char* /*column*/) const { return {}; }
    // The level logic's result value (offense levels are won on a positive one); 0 without.
    virtual Ekr::f32 fLevelResultValue() const { return 0.0f; }
    virtual Ekr::f32 fLevelCompletion(Ekr::s32 /*team*/) const { return 0.0f; }
    virtual Ekr::f32 fOtherCompletion(Ekr::s32 /*team*/) const { return 1.0f; }
    virtual Ekr::s32 fMaxRoundCount() const { return 0; }
    virtual Ekr::u32 fResultCountingWord() const { return 0; }
    virtual tScoreTable::tOutputs fEvaluateScore(const Ekr::tStringPtr& /*set*/,
                                                 const tScoreTable::tInputs& /*inputs*/) const
    {
        return {};
    }
};

// The host's answers, or the defaults without one.
inline const tPlayerHost& fPlayerHost() noexcept
{
    return tPlayerHost::fGet();
}

// A leaderboard write of the user reached the platform: its player, when there is one, hears
// the write's due time.
void fOnLeaderboardWriteDone(Ekr::tUser* user, const Ekr::Time::tDateTime& dueTime);
} // namespace Gav
