#pragma once

// What units and their cargo ask of the game: the session's tables (units, debris, character
// props, cargo), the difficulty and the goal box's share of it, the players (their teams,
// users, views, HUDs, sounds and statistics), the level's rules (time scale, team areas and
// facings), the effects, health bars and markers shown over units, and where a dropped unit
// goes. The application provides them; these answers are the units' without it: no tables,
// difficulty 0, no players, nothing shown or heard, the engine's objective generator and the
// game's weapon table.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "game/services/tService.hpp"
#include "game/unit/controls/tUnitPlayerLooks.hpp"
#include "game/unit/tUnitTints.hpp"

#include <optional>
#include <vector>

namespace Ekr
{
class tEntity;
class tRandom;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tUnitLogic;
class tUnitTables;
class tUnitHealthBar;
class tUnitIconMarker;
class tUnitNamePlate;
struct tCargoRecord;
struct tDebrisSettings;
class tHitRecord;

class tUnitServices : public tService<tUnitServices>
{
public:
    virtual ~tUnitServices() = default;

    // Tables -------------------------------------------------------------------------------
    // The session's units file, one table per country.
    virtual const tUnitTables* fUnitTables() { return nullptr; }
    // The game's debris table: the settings of a debris type, null for none.
    virtual const tDebrisSettings* fDebrisSettings(Ekr::s32 /*debrisType*/) { return nullptr; }
    // The character-props table of a country (rows by CHARACTER_PROPS value string); null for
    // none.
    virtual const Ekr::lip::tDataTable* fCharacterProps(const Ekr::tStringPtr& /*country*/)
    {
        return nullptr;
    }
    // The row of the tracer table of the name, -1 for none; the game's weapon table's.
    virtual Ekr::s32 fTracerIndex(const Ekr::tStringPtr& name);
    // The preloaded script of the options radial menu of turrets and vehicles; empty without it.
    virtual Ekr::tResourcePtr fOptionsMenuScript() { return Ekr::tResourcePtr(); }
    // The preloaded script of the power-ups' radial menu; empty without it.
    virtual Ekr::tResourcePtr fPowerUpMenuScript() { return Ekr::tResourcePtr(); }

    // Difficulty ---------------------------------------------------------------------------
    // The game mode's difficulty and the session's override of it (-1: none).
    virtual Ekr::s32 fDifficulty() { return 0; }
    virtual Ekr::s32 fDifficultyOverride() { return -1; }
    // The goal box's hit-point factor for the difficulty (0..4); 1 keeps its hit points.
    virtual Ekr::u32 fGoalBoxFactor(Ekr::s32 /*difficulty*/) { return 1u; }
    // The percentage of the goal box's hit points the lobby's level data asks for; negative
    // when it asks for none.
    virtual Ekr::f32 fGoalBoxLobbyPercent() { return -1.0f; }

    // The level ---------------------------------------------------------------------------
    // The level's time scale of units.
    virtual Ekr::f32 fLevelUnitTimeScale() { return 1.0f; }
    // The game's deterministic generator, which the sync checks see; the engine's objective
    // generator without it.
    virtual Ekr::tRandom& fRandom();
    // Whether the point lies inside the level's area of the team.
    virtual bool fInsideTeamArea(Ekr::s32 /*team*/, const Ekr::Math::tVec3f& /*point*/) { return true; }
    // The level's default facing direction of a team; none without a level to ask.
    virtual std::optional<Ekr::Math::tVec3f> fTeamFacing(Ekr::s32 /*team*/) { return std::nullopt; }
    // The goal box takes a unit that reached it; every player of the team hears of it.
    virtual void fGoalBoxTakesUnit(Ekr::tEntity& /*goalBox*/, tUnitLogic& /*unit*/) {}
    virtual void fReachedGoal(Ekr::s32 /*team*/, tUnitLogic& /*unit*/) {}
    // Kill credit for every player of the killing team, and the loss for every player of the
    // unit's team.
    virtual void fKillCredit(Ekr::s32 /*team*/, const tHitRecord& /*hit*/, Ekr::f32 /*amount*/,
                             tUnitLogic& /*unit*/)
    {
    }
    virtual void fUnitLost(Ekr::s32 /*team*/, tUnitLogic& /*unit*/, Ekr::tEntity* /*attacker*/) {}

    // Effects and sounds ------------------------------------------------------------------
    // Plays the named game effect at a point of the entity, scaled; the effect entity or null.
    virtual Ekr::tEntity* fSpawnEffect(const Ekr::tStringPtr& /*name*/, Ekr::tEntity& /*at*/,
                                       const Ekr::Math::tVec3f& /*point*/, Ekr::f32 /*scale*/)
    {
        return nullptr;
    }
    // The game's count of death cries: whether one more may be heard (counting it).
    virtual bool fTakeDeathVoice() { return false; }
    // Takes the unit's sound-engine events in place of its audio source (recording them):
    // false leaves the event to the unit's audio source.
    virtual bool fPostAudioEvent(tUnitLogic& /*unit*/, Ekr::u32 /*eventId*/) { return false; }

    // Shown over units --------------------------------------------------------------------
    // Builds the unit's health bar for the local users; null when the game shows none.
    virtual Ekr::tRefCounterPtr<tUnitHealthBar> fCreateHealthBar(tUnitLogic& unit);
    // Whether the game makes icon markers, and builds the unit's from the control script of the
    // index (null when it shows none); a unit of a game that makes none keeps the one it has.
    virtual bool fMakesIconMarkers() const { return false; }
    virtual Ekr::tRefCounterPtr<tUnitIconMarker> fCreateIconMarker(tUnitLogic& unit, Ekr::s32 scriptIndex);
    // The level keeps the units with icon markers (true) and lets them go (false).
    virtual void fRegisterIconMarker(tUnitLogic& /*unit*/, bool /*registered*/) {}
    // The level's boss bars (the level adds the bosses it registers): they follow the boss's
    // stage fraction, and a stage the boss enters is marked on them with the value.
    virtual void fBossBarHealth(tUnitLogic& /*unit*/, Ekr::f32 /*fraction*/) {}
    virtual void fBossBarStage(tUnitLogic& /*unit*/, Ekr::u32 /*stage*/, Ekr::f32 /*value*/) {}
    // Every local player is shown that a boss entered the stage.
    virtual void fBossStageNotice(tUnitLogic& /*unit*/, Ekr::u32 /*stage*/) {}
    // Every local player's boss bar takes the colour.
    virtual void fBossHealthColour(const Ekr::Math::tVec4f& /*colour*/) {}
    // Shows a text floating above the unit: a localisation key or, unlocalised, the text.
    virtual void fFloatingText(tUnitLogic& /*unit*/, const Ekr::tStringPtr& /*text*/, bool /*localized*/,
                               const Ekr::Math::tVec4f& /*colour*/, Ekr::f32 /*fontSize*/)
    {
    }
    // Shows the icon of the pickup the unit carries (true when shown), and removes it.
    virtual bool fShowPickupIcon(tUnitLogic& /*unit*/, Ekr::s32 /*pickup*/) { return false; }
    virtual void fRemovePickupIcon(tUnitLogic& /*unit*/) {}
    // Whether players' HUDs have out-of-bounds indicators, and shows or hides the player's
    // (nothing when he has none).
    virtual bool fShowsOutOfBounds() const { return false; }
    virtual void fShowOutOfBounds(const tPlayer& /*player*/, bool /*show*/) {}
    // The shown RTS cursors of the local players, appended.
    virtual void fRtsCursors(std::vector<tUnitSelectionPulse::tCursor>& /*cursors*/) {}

    // Players ----------------------------------------------------------------------------
    // The game's number of players; what the special camera needs of a player's view (false
    // for no such player); the player's HUD adds a name plate over the unit.
    virtual Ekr::u32 fPlayerCount() { return 0u; }
    virtual bool fPlayerView(Ekr::s32 /*player*/, tUnitPlayerLooks::tView& /*view*/) { return false; }
    virtual Ekr::tRefCounterPtr<tUnitNamePlate> fAddNamePlate(tUnitLogic& unit, Ekr::s32 player,
                                                              bool ownTeam);
    // The unit tint of the player's game-camera post effects (attached parts' tint).
    virtual Ekr::Math::tVec4f fGameCameraTint(Ekr::s32 /*player*/)
    {
        return tUnitPlayerLooks::fDefaultTint();
    }
    // The team of the game's main player, and of a player; -1 for none.
    virtual Ekr::s32 fMainPlayerTeam() { return -1; }
    // Whether the level lets its units roll for random pickups; without a level they may.
    virtual bool fRandomPickupsAllowed() { return true; }
    virtual Ekr::s32 fPlayerTeam(Ekr::s32 /*player*/) { return -1; }
    // The player of a network slot (use locks name their holders by it); null for none.
    virtual tPlayer* fPlayerBySlot(Ekr::s32 /*slot*/) { return nullptr; }
    // The player of an index (a hit's attacking player); null for none.
    virtual tPlayer* fPlayerAt(Ekr::s32 /*player*/) { return nullptr; }
    // The index of the player among this machine's players, -1 for none (a copy of another
    // machine's player).
    Ekr::s32 fPlayerIndexOf(const tPlayer& player);
    // The first of the team's seats of the session: this machine's players in the order of their
    // indices, then the copies of the other machines' players; null for none.
    virtual tPlayer* fTeamSeat(Ekr::s32 /*team*/) { return nullptr; }
    // The player of the networked session's seat with a network slot, this machine's or a copy
    // of another machine's (a peer's damage record names its attacker by it); null for none.
    virtual tPlayer* fSeatBySlot(Ekr::s32 slot) { return fPlayerBySlot(slot); }
    // The player a hit is credited to: the player of its index, else its seat; the application
    // adds the owner of a turret that fired with nobody in it.
    virtual tPlayer* fAttackingPlayer(const tHitRecord& hit);
    // The player who made the hit himself: the player of its index, else its seat; null for a
    // hit no player made (an empty turret's shot too).
    tPlayer* fHitPlayer(const tHitRecord& hit);
    // Whether this machine decides the hit its own simulation made: the attacker's state goes
    // from here (its hit points' authority is here; without such state, the player the hit is
    // credited to plays here; a hit of neither, every machine). Every machine simulates a
    // level's soldiers alike, but only the owner's hits count: a unit takes, and a copy hands
    // its owner, only such hits. Without a networked game, every hit.
    virtual bool fHitMadeHere(const tHitRecord& /*hit*/) { return true; }
    // Whether the player is a user of this machine, and whether it has a user at all.
    virtual bool fIsLocalUser(Ekr::s32 /*player*/) { return false; }
    virtual bool fHasUser(Ekr::s32 /*player*/) { return false; }
    // A removed unit is no longer the player's current or selected unit.
    virtual void fReleaseFromPlayer(Ekr::s32 /*player*/, tUnitLogic& /*unit*/) {}
    // Sets a switch of the player's audio source; posts a named sound event on it.
    virtual void fPlayerAudioSwitch(Ekr::s32 /*player*/, Ekr::u32 /*group*/, Ekr::u32 /*value*/) {}
    virtual void fPostPlayerAudio(Ekr::s32 /*player*/, const Ekr::tStringPtr& /*event*/) {}
    // Counts a session statistic of the player ("SESSION_STATS_...") by the amount; raises one
    // to the value when that is larger.
    virtual void fCountStat(Ekr::s32 /*player*/, const Ekr::tStringPtr& /*stat*/, Ekr::f32 /*amount*/) {}
    virtual void fMaxStat(Ekr::s32 /*player*/, const Ekr::tStringPtr& /*stat*/, Ekr::f32 /*value*/) {}
    // A statistic of the player a hit or a kill names: by his index here when it has one, else for
    // his seat of the session (the other machine's player, whom this machine knows by his seat
    // only), so that both machines count the figures of every seat alike.
    void fCountSeatStat(Ekr::s32 player, tPlayer* seat, const Ekr::tStringPtr& stat, Ekr::f32 amount);
    void fMaxSeatStat(Ekr::s32 player, tPlayer* seat, const Ekr::tStringPtr& stat, Ekr::f32 value);
    // The player counts the distance its unit of the type travelled at the velocity; the index's
    // player, else the seat, as for the statistics above.
    virtual void fCountDistance(Ekr::s32 /*player*/, Ekr::s32 /*unitType*/,
                                const Ekr::Math::tVec3f& /*velocity*/, Ekr::f32 /*dt*/)
    {
    }
    void fCountSeatDistance(Ekr::s32 player, tPlayer* seat, Ekr::s32 unitType,
                            const Ekr::Math::tVec3f& velocity, Ekr::f32 dt);

    // Cargo ------------------------------------------------------------------------------
    // The record of a row of the game's Cargo table; false for a row it lacks or refuses.
    virtual bool fCargoRow(const Ekr::tStringPtr& /*row*/, tCargoRecord& /*out*/) { return false; }
    // The scene file of a unit row in the country's unit table (empty when absent).
    virtual Ekr::tFilePathPtr fUnitScene(const Ekr::tStringPtr& /*country*/, const Ekr::tStringPtr& /*row*/)
    {
        return Ekr::tFilePathPtr();
    }
    // A dropped unit joins the carrier's wave and takes its path from the drop point.
    virtual void fUnitDropped(tUnitLogic& /*carrier*/, tUnitLogic& /*unit*/, const Ekr::Math::tVec3f& /*at*/,
                              const Ekr::tStringPtr& /*pathName*/)
    {
    }
    // The level hands the first unit of a drop to its focus handling.
    virtual void fFocusTarget(tUnitLogic& /*unit*/, const Ekr::tStringPtr& /*name*/) {}
};
} // namespace Gav
