#pragma once

// What the level asks of the game: the level being played (its game mode, map type, load record,
// number and description), the clock, the draw and the pause, the session (host, id, time,
// network slots), the players (their count, teams, money, HUDs, cameras, texts, scores, action
// nodes, victories and profiles), the online replica, and the outlets the level speaks through
// (sound, HUD, post effects, profile, match end). The application provides them; these answers
// are the level's without it: no players, no money, nothing paused, the high-resolution counter
// and the objective generator, and the level's own recording outlets.

#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tVector.hpp"
#include "game/level/data/tGameMode.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/level/services/tBossHealthBars.hpp"
#include "game/level/services/tLevelMatchOutlets.hpp"
#include "game/level/services/tLevelOutlets.hpp"
#include "game/services/tService.hpp"
#include "game/uidata/tLevelProgress.hpp"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace Ekr
{
class tEntity;
class tUser;
} // namespace Ekr

namespace Gav
{
class tLevelLogic;
class tPlayer;
class tPlayerActionNode;
class tWaveDesc;
class tWaveList;
struct tLevelGoalScores;
struct tVersusRoundState;

class tLevelServices : public tService<tLevelServices>
{
public:
    // The three per-round increments of a wave-list entry.
    using tIncrements = Ekr::f32[3];

    virtual ~tLevelServices() = default;

    // The level being played --------------------------------------------------------------
    // The game mode and map type of the level being played, and its whole load record; none
    // without a level to play.
    virtual std::optional<tGameMode> fGameMode() { return std::nullopt; }
    virtual std::optional<tLevelLoadInfo> fLevelLoadInfo() { return std::nullopt; }
    virtual std::optional<Ekr::s32> fMapType() { return std::nullopt; }
    // The level's number and the game mode's sub-index (-1 for none); left as they are without
    // a level to play.
    virtual void fLevelIdentity(Ekr::s32& /*levelNumber*/, Ekr::s32& /*subIndex*/) {}
    // A level description is loaded: the level gets a plain wave manager.
    virtual bool fHasLevelDescription() { return false; }
    // The versus match time and overtime length of the level; left as they are without it.
    virtual void fVersusTimes(Ekr::f32& /*matchTime*/, Ekr::f32& /*overtime*/) {}
    // The level has spawned: the application keeps it as its current level.
    virtual void fLevelSpawned(tLevelLogic& /*level*/) {}
    // The boss health bars of a new level, for the user of the application's first player; a
    // list that shows nothing without a HUD.
    virtual tBossHealthBarsPtr fMakeBossHealthBars() { return tBossHealthBarsPtr(new tBossHealthBars()); }
    // Loads the level's environment scene and attaches it under the owner entity; the scene's
    // entity, null when the level names none.
    virtual Ekr::tEntity* fLoadEnvironmentScene(Ekr::tEntity& /*owner*/) { return nullptr; }

    // Time and chance ---------------------------------------------------------------------
    // Advances the application's timed callbacks by the frame time.
    virtual void fTickTimedCallbacks(Ekr::f32 /*frameTime*/) {}
    // The simulation is paused.
    virtual bool fIsPaused() { return false; }
    // The milliseconds of the level's clock; the high-resolution counter's since its first read.
    virtual Ekr::f64 fClockMs()
    {
        static const Ekr::Time::tStamp base = Ekr::Time::fGetStamp();
        return static_cast<Ekr::f64>(Ekr::Time::fStampDeltaMs(base, Ekr::Time::fGetStamp()));
    }
    // A uniform draw in [0, 1); the objective generator's.
    virtual Ekr::f32 fRandom() { return Ekr::tRandom::fObjectiveRand().fFloatZeroToOne(); }
    // The platform clock's seconds since 1970 UTC.
    virtual Ekr::s64 fUtcClock() { return static_cast<Ekr::s64>(std::time(nullptr)); }

    // The session -------------------------------------------------------------------------
    // This machine hosts the networked session.
    virtual bool fIsSessionHost() { return false; }
    // The network session's id ("" without one) and the session's total seconds.
    virtual std::string fSessionId() { return std::string(); }
    virtual Ekr::f32 fSessionTime() { return 0.0f; }
    // The level's network replica is active, and registers the logic of the entity.
    virtual bool fReplicaActive() { return false; }
    virtual void fReplicaRegister(Ekr::tEntity& /*entity*/) {}
    // The network manager's action node synchronises the breakable unit.
    virtual void fSyncBreakableUnit(Ekr::tEntity& /*unit*/) {}
    // Online play: the generator joins (true) or leaves (false) the action node of its owner
    // player, or else of the host player, and the network state hears of it.
    virtual void fOnlineGenerator(Ekr::tEntity& /*generator*/, bool /*joins*/) {}
    // The action node of the player in the network slot tracks the unit, as a turret or else as
    // a vehicle.
    virtual void fTrackControllableUnit(Ekr::s32 /*slot*/, Ekr::tEntity& /*unit*/, bool /*turret*/) {}
    // A vehicle parked for the players spawned: online, the player the network manager names
    // for this machine keeps it in step through its action node.
    virtual void fTrackParkedVehicle(Ekr::tEntity& /*vehicle*/) {}
    // The voice relations of the session, (0, 0) then (1, 1) after the first path camera.
    virtual void fSetVoiceRelations(Ekr::s32 /*a*/, Ekr::s32 /*b*/) {}
    // The match ended with the reason and outcome (told after the level's own match end).
    virtual void fEndMatch(Ekr::s32 /*reason*/, Ekr::s32 /*outcome*/) {}

    // Players -----------------------------------------------------------------------------
    // The count of the application's player list, the team of the primary player (TEAM_0
    // without one), the level's starting money, and the per-player calls of the level's start.
    virtual Ekr::u32 fPlayerCount() { return 0u; }
    virtual Ekr::s32 fPrimaryPlayerTeam() { return 0; }
    virtual Ekr::s32 fStartingMoney() { return 0; }
    virtual void fResetPlayerForLevel(Ekr::u32 /*player*/) {}
    virtual void fSetPlayerMoney(Ekr::u32 /*player*/, Ekr::s32 /*money*/) {}
    // The indices of the local players in the application's player list.
    virtual std::vector<Ekr::u32> fLocalPlayers() { return {}; }
    // A player's team (-1 for none), network slot (-1 while it has none) and victory flag.
    virtual Ekr::s32 fPlayerTeam(Ekr::u32 /*player*/) { return -1; }
    virtual Ekr::s32 fNetworkSlot(Ekr::u32 /*player*/) { return -1; }
    virtual Ekr::s32 fVictorious(Ekr::u32 /*player*/) { return 0; }
    virtual void fSetVictorious(Ekr::u32 /*player*/, Ekr::s32 /*victorious*/) {}
    // The player's index in the application's player list, and that of the player the user
    // plays (the goals' script names); -1 for none.
    virtual Ekr::s32 fPlayerIndexOf(const tPlayer& /*player*/) { return -1; }
    virtual Ekr::s32 fPlayerIndexOfUser(const Ekr::tUser& /*user*/) { return -1; }
    // Points the application's HUD at the player index.
    virtual void fSetHudPlayer(Ekr::u32 /*player*/) {}
    // Empties the application's level players and, in a level, fills it with its players.
    virtual void fRefillLevelPlayers(bool /*inLevel*/) {}
    // The path camera switched the cinematic flags on or off.
    virtual void fSetCinematic(bool /*on*/) {}
    // Every local player pushes (true) or pops (false) its tilt-shift camera.
    virtual void fTiltShiftCameras(bool /*push*/) {}
    // "PushStandardCameras": every player i of the application's list clears its camera stack
    // and pushes the top-down camera at camera point min(i, count - 1), or at none when the
    // level has no points.
    virtual void fPushStandardCameras(const std::vector<Ekr::tEntity*>& /*cameraPoints*/) {}
    // Every local player focuses its camera on the entity with the focus-item row's values;
    // nothing for a name the focus-item table lacks.
    virtual void fFocusTarget(Ekr::tEntity& /*entity*/, const Ekr::tStringPtr& /*item*/) {}
    // The player spawns the floating text; its entity, null when none was made.
    virtual Ekr::tEntity* fSpawnPlayerText(Ekr::u32 /*player*/, const tLevelText& /*text*/)
    {
        return nullptr;
    }
    // The current player's selected unit, and a player's; null for none.
    virtual Ekr::tEntity* fSelectedUnit() { return nullptr; }
    virtual Ekr::tEntity* fPlayerSelectedUnit(Ekr::u32 /*player*/) { return nullptr; }
    // The world position of the primary player's open radial menu; false while none is open.
    virtual bool fRadialMenuPosition(Ekr::Math::tVec3f& /*position*/) { return false; }
    // The goal-box icon of the hero of the team's theme-controlling player; empty without such
    // a player or hero.
    virtual Ekr::tFilePathPtr fToyBoxIconForTeam(Ekr::s32 /*team*/) { return Ekr::tFilePathPtr(); }
    // Whether a player may save statistics (not a guest), and the player's scores for this
    // level (null without them); saves every player's profile.
    virtual bool fMaySaveStats(Ekr::u32 /*player*/) { return false; }
    virtual tLevelGoalScores* fLevelScores(Ekr::u32 /*player*/) { return nullptr; }
    // The first player's tracker of the level's progress: the weekly-war tracker of the record's
    // war, else the campaign progress of the current hero; null without one.
    virtual tLevelProgressPtr fLevelProgress(const tLevelLoadInfo& /*record*/) { return tLevelProgressPtr(); }
    virtual void fSaveProfiles() {}
    // The front end's reward screens: the movie function is called on the UI's current movie,
    // or in a level on the end-game menu's.
    virtual void fRewardsScreen(const char* /*function*/, bool /*inMatch*/) {}
    // The level's victory fireworks on (non-zero) or off.
    virtual void fSetVictoryFireworks(Ekr::u32 /*active*/) {}

    // Versus purchases (tLevelLogicVersus.cpp) ------------------------------------------
    // The three per-round increments of the player's wave-list entry of the list, false without
    // such an entry; the player pays the cost (false, nothing paid, when it cannot); the
    // player's action node (null for none); the generator's own wave manager takes the wave for
    // the player.
    virtual bool fOffensiveWaveEntry(Ekr::u32 /*player*/, const tWaveList* /*list*/,
                                     tIncrements& /*increments*/)
    {
        return false;
    }
    virtual bool fAttemptPurchase(Ekr::u32 /*player*/, Ekr::s32 /*cost*/) { return false; }
    virtual tPlayerActionNode* fActionNode(Ekr::u32 /*player*/) { return nullptr; }
    virtual bool fGeneratorAcceptsWave(Ekr::tEntity& /*generator*/, const tWaveDesc& /*wave*/,
                                       Ekr::u32 /*player*/)
    {
        return false;
    }

    // Versus rounds (tLevelLogicVersus.cpp) ---------------------------------------------
    // The player of that index in the application's list (null for none), and whether a player
    // is a local user of this machine.
    virtual tPlayer* fPlayer(Ekr::u32 /*player*/) { return nullptr; }
    virtual bool fIsLocalPlayer(const tPlayer& /*player*/) { return false; }
    // The round's authority: true without a level replica or when the replica's versus part is
    // this machine's; the authority's round state goes to the other machines.
    virtual bool fIsRoundAuthority() { return true; }
    virtual void fSendRoundState(const tVersusRoundState& /*state*/) {}
    // The player gains in-game money.
    virtual void fGiveMoney(Ekr::u32 /*player*/, Ekr::s32 /*money*/) {}
    // An attacker's wave set-up: its purchasable waves and its purchase limit; the first wave of
    // its purchasable list (null for none); the end of its purchasing.
    virtual void fSetUpWavePurchases(Ekr::u32 /*player*/, Ekr::u32 /*limit*/) {}
    virtual tWaveDesc* fFirstPurchasableWave(Ekr::u32 /*player*/) { return nullptr; }
    virtual void fEndWavePurchases(Ekr::u32 /*player*/) {}
    // The player's game controller has an active input device.
    virtual bool fHasActiveInput(Ekr::u32 /*player*/) { return false; }
    // The player leaves the wave-selection view: its control state is reset and the selection
    // cameras leave its camera stack.
    virtual void fLeaveSelectionView(Ekr::u32 /*player*/) {}
    // The player's hero spawns; after the scene graph's update the attacker leaves the
    // selection view and takes control of its hero.
    virtual void fSpawnHero(Ekr::u32 /*player*/) {}
    virtual void fTakeHeroAfterUpdate(Ekr::u32 /*player*/) {}
    // The round is over for the player: its hero is destroyed, it is unlocked from its unit and
    // its camera goes to the overview camera (null for none).
    virtual void fEndTurnView(Ekr::u32 /*player*/, Ekr::tEntity* /*overviewCamera*/) {}
    // The build site on the platform is opened or closed to the player's user.
    virtual void fOpenBuildSite(Ekr::tEntity& /*platform*/, Ekr::u32 /*player*/, bool /*open*/) {}
    // The text of the localisation id; the id itself without a localisation.
    virtual std::string fLocalizedText(const char* id) { return id; }

    // Outlets -----------------------------------------------------------------------------
    // The parts the level speaks through; the level's own recorders without them.
    virtual tLevelSound& fSound() { return fOwn<tLevelSound>(); }
    virtual tLevelHud& fHud() { return fOwn<tLevelHud>(); }
    virtual tLevelPostEffects& fPostEffects() { return fOwn<tLevelPostEffects>(); }
    virtual tLevelProfile& fProfile() { return fOwn<tLevelProfile>(); }
    virtual tLevelMatchOutlets& fMatchOutlets() { return fOwn<tLevelMatchOutlets>(); }

protected:
    // The level's own recorder of the kind, one for the game.
    template <class T>
    static T& fOwn()
    {
        static Ekr::tNeverDestroyed<T> own;
        return own.fGet();
    }
};
} // namespace Gav
