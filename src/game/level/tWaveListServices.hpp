#pragma once

// What a level's wave lists, their waves and the wave managers ask of the game: its players
// (count, teams, which are this machine's, who skips the wait), their statistics, saved time and
// sounds, their offensive-wave queues, the rewind points, barrages and the master sound; the
// session's unit tables; the level's wave tables, the heroes that name the ally and enemy
// lists, the lobby and the session host's action node. The application provides them; these
// answers are the waves' without it: no players, no tables, nothing queued, saved or heard.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/services/tService.hpp"

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
class tUnitTables;
class tWaveList;
class tWaveSpawnRecord;

class tWaveListServices : public tService<tWaveListServices>
{
public:
    virtual ~tWaveListServices() = default;

    // The game's players: their number, a player's team (-1 without one), whether it is a
    // user of this machine, and whether its controller saw LAUNCH_WAVE go down this frame in the
    // CAMERA profile.
    virtual Ekr::u32 fPlayerCount() { return 0; }
    virtual Ekr::s32 fPlayerTeam(Ekr::u32 /*player*/) { return -1; }
    virtual bool fPlayerIsLocal(Ekr::u32 /*player*/) { return false; }
    virtual bool fSkipPressed(Ekr::u32 /*player*/) { return false; }
    // A session statistic of the player grows by the value; the player's saved time grows by
    // the seconds; the player's audio source posts the event.
    virtual void fIncStat(Ekr::u32 /*player*/, const char* /*stat*/, Ekr::f32 /*value*/) {}
    // A session statistic of the player rises to the value when it is below it.
    virtual void fMaxStat(Ekr::u32 /*player*/, const char* /*stat*/, Ekr::f32 /*value*/) {}
    // The current level's challenge mode (CHALLENGE_MODE); -1 for none.
    virtual Ekr::s32 fChallengeMode() { return -1; }
    virtual void fAddTimeSaved(Ekr::u32 /*player*/, Ekr::f32 /*seconds*/) {}
    virtual void fPostEvent(Ekr::u32 /*player*/, Ekr::u32 /*eventId*/) {}
    // The players keep offensive-wave queues: a list waits in its owner's queue, which launches
    // it when there is room; whether the player's active offensive waves have reached their
    // maximum; the player keeps a wave spawn of its list among its active offensive waves.
    virtual bool fQueuesOffensiveWaves() const { return false; }
    virtual void fQueueOffensiveWave(Ekr::s32 /*player*/, tWaveList& /*list*/) {}
    virtual bool fOffensiveWavesFull(Ekr::s32 /*player*/) { return false; }
    virtual void fAddActiveOffensiveWave(Ekr::s32 /*player*/, tWaveSpawnRecord& /*spawn*/) {}
    // The rewind point of the wave is written; with the flag only when the level has none yet
    // (the application decides whether the level keeps points at all). `dueAt` is the level
    // clock at which the launch that leaves it was due, within the frame under way.
    virtual void fSaveRewindPoint(Ekr::s32 /*wave*/, bool /*onlyIfNew*/, Ekr::f32 /*dueAt*/) {}
    // Every player of the country gets a barrage (a barrage wave launched).
    virtual void fGiveBarrage(const Ekr::tStringPtr& /*country*/) {}
    // The audio system's master source posts the sound event of that name.
    virtual void fPostMasterSound(const Ekr::tStringPtr& /*name*/) {}

    // The session's unit tables; null while there are none.
    virtual const tUnitTables* fUnitTables() { return nullptr; }

    // The loaded level's data-table file that holds its wave-list tables; null without one.
    virtual const Ekr::lip::tDataTableFile* fLevelTableFile() { return nullptr; }
    // The hero-table row of the local player's selected hero, and the game mode's enemy hero
    // name: the suffixes of the ally and enemy wave lists; empty for none.
    virtual Ekr::tStringPtr fAllyHeroRow() { return Ekr::tStringPtr(); }
    virtual Ekr::tStringPtr fEnemyHeroName() { return Ekr::tStringPtr(); }
    // Every slot in use of the application's second lobby record is set.
    virtual bool fLobbySlotsSet() { return true; }
    // The action node of the session's host player; null without one.
    virtual tPlayerActionNodePtr fHostActionNode() { return tPlayerActionNodePtr(); }
};
} // namespace Gav
