/*
 * Carries out the wave list's requests on the application, its players and its audio, and answers
 * its questions from the same objects. A player is looked up by index on each call, and an index
 * without a player gives a neutral answer or does nothing, so callers need no test of their own.
 * Signed indices are tested for a negative value before the lookup, while unsigned ones go
 * straight to it.
 */
#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"

namespace Gav
{
const tUnitTables* tGameWaveListServices::fUnitTables()
{
    // Points into the application's own session data, so the pointer must not be used after that
    // data is gone.
    return &mApp.fSessionData().mUnitTables;
}

bool tGameWaveListServices::fQueuesOffensiveWaves() const
{
    return true;
}

const Ekr::lip::tDataTableFile* tGameWaveListServices::fLevelTableFile()
{
    return mApp.fLevelTable(tGameApp::cCurrentLevelTable);
}

// Online play: the lobby's slots, and the session host player's node (none outside one).
bool tGameWaveListServices::fLobbySlotsSet()
{
    // The second lobby record is read here, while fPublishLobbyLevel of the weekly-war services
    // writes through fLobbyInfo().
    return mApp.fSecondLobbyInfo().fAllSlotsSet();
}

tPlayerActionNodePtr tGameWaveListServices::fHostActionNode()
{
    return tPlayerActionNodePtr(mApp.fSessionHostActionNode());
}

Ekr::u32 tGameWaveListServices::fPlayerCount()
{
    return mApp.fPlayers().fCount();
}

Ekr::s32 tGameWaveListServices::fPlayerTeam(Ekr::u32 index)
{
    const tPlayer* player = mApp.fPlayer(index);
    // -1 marks an index without a player and must not be taken for a team.
    return player != nullptr ? player->fTeam() : -1;
}

bool tGameWaveListServices::fPlayerIsLocal(Ekr::u32 index)
{
    const tPlayer* player = mApp.fPlayer(index);
    return player != nullptr && player->fIsLocalUser();
}

void tGameWaveListServices::fQueueOffensiveWave(Ekr::s32 index, tWaveList& list)
{
    // The sign is tested before the cast, because -1 as an unsigned 32-bit number is 4294967295
    // and would be looked up as a real index.
    if (tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr)
    {
        player->fQueueOffensiveWave(&list);
    }
}

void tGameWaveListServices::fAddActiveOffensiveWave(Ekr::s32 index, tWaveSpawnRecord& spawn)
{
    if (tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr)
    {
        player->fAddOffensiveWave(&spawn);
    }
}

bool tGameWaveListServices::fOffensiveWavesFull(Ekr::s32 index)
{
    // A missing player counts as not full, so a caller must not read false as proof that there is
    // a player to take the wave.
    const tPlayer* player = index >= 0 ? mApp.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
    // Widening to signed 64 bits keeps a large unsigned count from turning negative. A count equal
    // to the maximum is already full.
    return player != nullptr &&
           static_cast<Ekr::s64>(player->fActiveOffensiveWaveCount()) >= tPlayer::fActiveOffensiveWaveMax();
}

void tGameWaveListServices::fSaveRewindPoint(Ekr::s32 wave, bool onlyIfNew, Ekr::f32 dueAt)
{
    mApp.fSaveRewindPoint(wave, onlyIfNew, dueAt);
}

void tGameWaveListServices::fGiveBarrage(const Ekr::tStringPtr& country)
{
    for (const tPlayerPtr& player : mApp.fPlayers())
    {
        // The loop does not stop at the first match: all players of the country get a barrage, and
        // unset entries are passed over.
        if (player && player->fCountry() == country)
        {
            player->fGiveBarrage(false);
        }
    }
}

void tGameWaveListServices::fPostMasterSound(const Ekr::tStringPtr& name)
{
    // Without an audio system or a master source the sound is dropped, not kept for later.
    if (mApp.fAudio() && mApp.fAudio()->fMasterSource())
    {
        mApp.fAudio()->fMasterSource()->fPostEventByName(name);
    }
}

// A wave skipped by a player: its press, the seconds it skipped, the time it saved and the
// skip sound on its own source.
bool tGameWaveListServices::fSkipPressed(Ekr::u32 index)
{
    const tPlayer* player = mApp.fPlayer(index);
    return player != nullptr &&
           player->fGameController().fButtonDown(tGameController::cProfileCamera, GAME_CONTROLS_LAUNCH_WAVE);
}

void tGameWaveListServices::fIncStat(Ekr::u32 index, const char* stat, Ekr::f32 value)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fStats().fIncStat(Ekr::tStringPtr(stat), value);
    }
}

void tGameWaveListServices::fMaxStat(Ekr::u32 index, const char* stat, Ekr::f32 value)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fStats().fMaxStat(Ekr::tStringPtr(stat), value);
    }
}

Ekr::s32 tGameWaveListServices::fChallengeMode()
{
    return mApp.fCurrentLevelLoadInfo().mChallengeMode;
}

void tGameWaveListServices::fAddTimeSaved(Ekr::u32 index, Ekr::f32 seconds)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fAddTimeSaved(seconds);
    }
}

void tGameWaveListServices::fPostEvent(Ekr::u32 index, Ekr::u32 eventId)
{
    const tPlayer* player = mApp.fPlayer(index);
    // Posts by number on the player's source, where fPostMasterSound posts by name on the shared
    // one.
    if (player != nullptr && player->fAudioSource() != nullptr)
    {
        player->fAudioSource()->fPostEvent(eventId);
    }
}

} // namespace Gav
