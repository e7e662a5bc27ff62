// The game application's rewind points: writing one per wave, rewinding to one, and reading one
// back as the next level to load.

#include "game/app/tGameApp.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/app/session/tRewindSave.hpp"
#include "game/app/tGameLevelLoadState.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "game/level/tWaveList.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// Rewind points exist in the development map type and the campaign's.
constexpr s32 cDevelopmentMapType = 5;

bool fMapTypeKeepsRewindPoints(s32 mapType) noexcept
{
    return mapType == cDevelopmentMapType || mapType >= tLevelLoadInfo::cFirstCampaignMapType;
}

// The profile keeps the last played rewind point's level and wave in a byte each.
u8 fRewindByte(s32 value) noexcept
{
    return static_cast<u8>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The game's rewind log group (LOG_GROUP_REWIND).
constexpr s32 cRewindLogGroup = 27;

// What a rewind point keeps of a player, as the log tells it: its money, tickets and three lists.
std::string fDescribe(const tRewindPlayerState& state)
{
    std::string text = "money " + std::to_string(state.mMoney) + ", tickets " +
                       std::to_string(state.mTickets) + ", wave bonuses [";
    for (u32 i = 0; i < state.mFloatCountPairs.fCount(); ++i)
    {
        text += (i > 0 ? " " : "") +
                std::to_string(fTruncateSaturated<s32>(state.mFloatCountPairs[i].mValue)) + "x" +
                std::to_string(state.mFloatCountPairs[i].mCount);
    }
    text += "], speed bonuses [";
    for (u32 i = 0; i < state.mCountFloatPairs.fCount(); ++i)
    {
        text += (i > 0 ? " " : "") + std::to_string(state.mCountFloatPairs[i].mCount) + "x" +
                std::to_string(fTruncateSaturated<s32>(state.mCountFloatPairs[i].mValue));
    }
    text += "], bombing runs [";
    for (u32 i = 0; i < state.mCounts.fCount(); ++i)
    {
        text += (i > 0 ? " " : "") + std::to_string(state.mCounts[i]);
    }
    return text + "]";
}

// The player's three per-level lists into a rewind point's record, and back. The record keeps
// the speed bonuses' kill values as counts and their multipliers as values, and the bombing
// runs' kills unsigned; what comes back of a save (outside bytes) is kept in range.
void fCopyLists(const tPlayer& player, tRewindPlayerState& state)
{
    const tPlayer::tRewindLists lists = player.fRewindLists();
    for (const tPlayer::tWaveBonus& bonus : lists.mWaveBonuses)
    {
        state.mFloatCountPairs.fPushBack(tRewindFloatCount{bonus.mValue, bonus.mChain});
    }
    for (const tPlayer::tSpeedBonus& bonus : lists.mSpeedBonuses)
    {
        state.mCountFloatPairs.fPushBack(
            tRewindCountFloat{static_cast<u32>(std::max(bonus.mValue, 0)), static_cast<f32>(bonus.mBonus)});
    }
    for (const s32 kills : lists.mBombingRuns)
    {
        state.mCounts.fPushBack(static_cast<u32>(std::max(kills, 0)));
    }
}

void fAssignLists(tPlayer& player, const tRewindPlayerState& state)
{
    tPlayer::tRewindLists lists;
    for (const tRewindFloatCount& saved : state.mFloatCountPairs)
    {
        lists.mWaveBonuses.fPushBack(tPlayer::tWaveBonus{saved.mValue, saved.mCount});
    }
    for (const tRewindCountFloat& saved : state.mCountFloatPairs)
    {
        lists.mSpeedBonuses.fPushBack(tPlayer::tSpeedBonus{
            fTruncateSaturated<s32>(static_cast<f64>(saved.mCount)), fTruncateSaturated<s32>(saved.mValue)});
    }
    for (const u32 kills : state.mCounts)
    {
        lists.mBombingRuns.fPushBack(fTruncateSaturated<s32>(static_cast<f64>(kills)));
    }
    player.fSetRewindLists(lists);
}

// The match's seconds at a rewind asked for at `askedAt` on the level's clock: the seconds it
// had played before this level, and the clock at the ask, which lies within the frame under way
// (a time outside it is taken at the nearer end, none at its end) and not before the level's
// last point was made (the ticks a frame brings all see what it made, the first of them too). A
// match that has ended keeps its end's time.
f32 fRewindMatchTime(const tLevelLogic& level, std::optional<f32> askedAt) noexcept
{
    if (!askedAt || !std::isfinite(*askedAt) || level.fMatchEnded())
    {
        return level.fMatchTime();
    }
    return level.fMatchTimeBefore() + level.fWithinFrame(std::max(*askedAt, level.fRewindPointAt()));
}

// The wave the level has reached: the total index of its wave manager's first list; -1 without.
s32 fLevelCurrentWave(const tLevelLogic* level) noexcept
{
    const tWaveList* const list =
        level != nullptr && level->mWaveManager ? level->mWaveManager->fList(0) : nullptr;
    return list != nullptr ? static_cast<s32>(list->fTotalWaveIndex()) : -1;
}
} // namespace

std::string tGameApp::fRewindSaveName(s32 wave, const tGameMode& mode)
{
    std::string name = "temp_save_";
    if (mode.fHas(tGameMode::cCoOp | tGameMode::cVersus | tGameMode::cNetworked))
    {
        name += "mp_";
    }
    name += "_";
    name += std::to_string(wave);
    name += ".bin";
    return name;
}

void tGameApp::fSaveRewindPoint(s32 wave, bool onlyIfNew, std::optional<f32> madeAt)
{
    tLevelLoadInfo& current = mCurrentLevelLoadInfo;
    if (current.mHighestRewindableWaveIndex != -1 &&
        (wave <= current.mHighestRewindableWaveIndex || onlyIfNew))
    {
        return;
    }
    tLevelLogic* const level = mCurrentLevel.fGetRawPtr();
    if (!fMapTypeKeepsRewindPoints(current.mMapType) ||
        (level != nullptr && (level->fMatchEnded() || level->fRewindLock() != 0)))
    {
        return;
    }
    // An automatic point is written only when the level's save flags allow it; otherwise it is
    // only previewed.
    bool allowed = !onlyIfNew || (level != nullptr && level->fSaveFlagsAllowRewindPoint());
    if (allowed)
    {
        if (level != nullptr && fPlayer(0) != nullptr)
        {
            level->fOnRewindPointSaved(madeAt.value_or(level->fFrameEndTime()));
        }
        current.mHighestRewindableWaveIndex = wave < 0 ? 0 : wave;
        // In a networked level only the host writes the save.
        allowed = !current.mGameMode.fIsNetworked() || !mNetwork || mNetwork->fIsGameSessionHost();
    }

    const tRewindSavePtr save(new tRewindSave);
    tRewindSaveData& data = save->mData;
    data.mWaveIndex = wave;
    const tSaveGameRewindPreviewPtr preview(new tSaveGameRewindPreview);
    for (const tPlayerPtr& player : fPlayers())
    {
        tRewindPlayerState& state = *data.mPlayers.fPushBack(tRewindPlayerState());
        if (player)
        {
            state.mMoney = static_cast<u32>(player->fMoney());
            state.mTickets = static_cast<u32>(player->fTickets());
            state.mTimeSaved = player->fTimeSaved();
            fCopyLists(*player, state);
            const tBarrageController* barrages = player->fBarrageControllerPtr();
            state.mBarrageValue = barrages != nullptr ? barrages->fIndex() : -1;
            for (const auto& [key, value] : player->fStats().fStatValues())
            {
                state.mStats[key.fCStr()] = value;
            }
        }
        if (player && player->fUserPtr() != nullptr)
        {
            const Gfx::tTripod& tripod = player->fCamera().fTripod();
            state.mView[0] = tripod.mEye;
            state.mView[1] = tripod.mLookAt;
            state.mView[2] = tripod.mUp;
        }
    }
    if (data.mPlayers.fCount() > 0)
    {
        preview->mMoney = static_cast<s32>(data.mPlayers[0].mMoney);
        preview->mTickets = static_cast<s32>(data.mPlayers[0].mTickets);
    }
    preview->mMoneyPlayer2 = data.mPlayers.fCount() > 1 ? static_cast<s32>(data.mPlayers[1].mMoney) : -1;
    static_cast<tLevelLoadInfo&>(data.mLevel) = current;
    if (mCurrentLevel)
    {
        tQuickSaveRecord record;
        mCurrentLevel->fWriteSaveRecord(record);
        data.mLevel.mLevelValue = static_cast<u32>(record.mLevelValue);
        data.mLevel.mLevelFloat = record.mPlatformPrice;
        data.mWaveListsA = record.mWaveLists;
        data.mWaveListsB = record.mVersusWaves;
    }

    if (allowed)
    {
        tBinaryStream stream;
        tPlayer* const frontEnd = fFrontEndPlayer();
        if (fWriteRewindSave(stream, data) && frontEnd != nullptr)
        {
            tSaveGameEntry entry;
            entry.mFileName = tStringPtr(fRewindSaveName(wave, current.mGameMode));
            entry.mDisplayName = cRewindSaveTitle;
            // The disk storage keeps one save folder for every user.
            fQueueSave(new tSaveStorageTask(tSaveUserPtr(), entry, stream.fBuffer()));
            for (u32 i = 0; i < data.mPlayers.fCount(); ++i)
            {
                fLogPrint(cRewindLogGroup, "Rewind point of wave %d written to %s: player %u %s\n", wave,
                          entry.mFileName.fCStr(), i, fDescribe(data.mPlayers[i]).c_str());
            }
            // A player alone remembers the point as the last one played.
            if (current.mGameMode.fIsSinglePlayer())
            {
                frontEnd->fGetUserProfile()->fSetLastPlayedRewind(fRewindByte(current.mLevelIndex),
                                                                  fRewindByte(wave));
            }
        }
    }

    const u32 index = wave < 0 ? 0u : static_cast<u32>(wave);
    if (mRewindSaves.fCount() < index + 1)
    {
        mRewindSaves.fSetCount(index + 1);
    }
    mRewindSaves[index] = preview;
}

void tGameApp::fRewind(const tUser* user, s32 wave, std::optional<f32> askedAt)
{
    // Asked for no user (a level's own script where nobody plays, whose player bot sits in the
    // first seat without one), the rewind is the first player's.
    tPlayer* const player = user != nullptr ? fGetPlayerByUser(user) : fPlayer(0);
    const tGameMode& mode = mCurrentLevelLoadInfo.mGameMode;
    if (mode.fIsNetworked())
    {
        mSessionData->mSession.fRequestRewind(wave);
        if (mNetwork && !mNetwork->fIsGameSessionHost())
        {
            return;
        }
    }
    // A wave past the last point, unless it is the point the player last played, starts the
    // level again.
    const s32 lastPlayed = player != nullptr ? player->fGetUserProfile()->mLastPlayedRewindWave : -1;
    if (wave > mCurrentLevelLoadInfo.mHighestRewindableWaveIndex && wave != lastPlayed)
    {
        fReloadCurrentLevel();
        return;
    }
    // The first wave while the level is still at it: the level starts again (nothing online).
    if (wave == 0 && wave == fLevelCurrentWave(mCurrentLevel.fGetRawPtr()))
    {
        if (!mode.fIsNetworked())
        {
            fReloadCurrentLevel();
        }
        return;
    }
    if (mode.fIsNetworked() || player == nullptr)
    {
        return;
    }
    // The level loads from the wave's save: the load state reads it from the storage and
    // makes its level the next one, whose match goes on counting its time from the rewind's
    // date. The load state hands that time on with the save, and a recording of the level
    // keeps both, so that its replay counts from the same.
    mMatchTimeAtRewind = mCurrentLevel ? fRewindMatchTime(*mCurrentLevel, askedAt) : 0.0f;
    fSetLevelLoadState(tGameLevelLoadStatePtr(new tGameLevelLoadState(
        *this, tSaveGameEntry{0, tStringPtr(fRewindSaveName(wave, mode)), cRewindSaveTitle})));
}

bool tGameApp::fRestoreFromSave(tLevelLoadInfo& out, tBinaryStream& reader)
{
    const tRewindSavePtr save(new tRewindSave);
    fReadRewindSave(reader, *save);
    if (reader.fFailed() || save->mData.mVersion != tRewindSaveData::cVersion)
    {
        // A corrupt save: the error's own action returns to the front end, never to a level
        // made of the record's defaults.
        fShowFrontEndError(cErrorCorruptSave);
        return false;
    }
    mSaveGameBeingLoaded = save;
    mNextLevelLoadInfo = save->mData.mLevel;
    tLevelLoadInfo& next = mNextLevelLoadInfo;
    if (next.mGameMode.mState == tGameMode::cStateInvalid)
    {
        next.mGameMode.mState = tGameMode::cStateNormal;
    }
    if (next.mLoadScript.fEmpty())
    {
        next.mLoadScript = tFilePathPtr(cDefaultLoadScript);
    }
    next.mHighestRewindableWaveIndex = save->mData.mWaveIndex;
    next.mSkipBriefing = 1;
    mSessionData->mSession.fOnSaveGameLoading();
    out = next;
    return true;
}

tSaveGameRewindPreview* tGameApp::fRewindPreview(s32 index) const noexcept
{
    if (index < 0 || static_cast<u32>(index) >= mRewindSaves.fCount())
    {
        return nullptr;
    }
    return mRewindSaves[static_cast<u32>(index)].fGetRawPtr();
}

void tGameApp::fApplySaveGameBeingLoaded()
{
    if (!mSaveGameBeingLoaded)
    {
        return;
    }
    const tRewindSavePtr save = mSaveGameBeingLoaded;
    mSaveGameBeingLoaded = tRewindSavePtr();
    const tRewindSaveData& data = save->mData;
    tLevelLogic* const level = mCurrentLevel.fGetRawPtr();
    // The level plays on from the wave after the saved one (a save is outside bytes: the
    // last wave index does not wrap).
    if (level != nullptr)
    {
        level->fSetSavedValue(static_cast<s32>(std::min<s64>(s64{data.mWaveIndex} + 1, INT32_MAX)));
        level->fSetMatchTimeBefore(mLevelStartMatchTime);
    }
    const tGrowableArray<tRefCounterPtr<tRewindObject>>& objects = data.mLevel.mObjectsB;
    for (u32 i = 0; i < objects.fCount(); ++i)
    {
        if (objects[i] && objects[i]->mFlag == 0)
        {
            objects[i]->fApply();
        }
    }
    // Each player, in order, gets back its money (never below 0) and its tickets; the saved
    // time adds to what the player has, the statistics are the saved ones, and so is the
    // barrage it had earned.
    const tGrowableArray<tRewindPlayerState>& players = data.mPlayers;
    for (u32 i = 0; i < players.fCount() && i < fPlayers().fCount(); ++i)
    {
        tPlayer* const player = fPlayers()[i].fGetRawPtr();
        if (player == nullptr)
        {
            continue;
        }
        const tRewindPlayerState& state = players[i];
        player->fSetMoneyClamped(static_cast<s32>(state.mMoney));
        player->fSetTickets(static_cast<s32>(state.mTickets));
        if (std::isfinite(state.mTimeSaved))
        {
            player->fAddTimeSaved(state.mTimeSaved);
        }
        tStatTable::tValues stats;
        for (const auto& [key, value] : state.mStats)
        {
            stats[tStringPtr(key.c_str())] = value;
        }
        player->fStats().fAssignStatValues(stats);
        fAssignLists(*player, state);
        // An earned barrage comes back; -1 leaves the barrage alone.
        if (tBarrageController* barrages = player->fBarrageControllerPtr();
            barrages != nullptr && state.mBarrageValue != -1)
        {
            barrages->fRestoreIndex(state.mBarrageValue);
        }
        tRewindPlayerState now;
        now.mMoney = static_cast<u32>(player->fMoney());
        now.mTickets = static_cast<u32>(player->fTickets());
        fCopyLists(*player, now);
        fLogPrint(cRewindLogGroup, "Rewind point of wave %d put back: player %u %s\n", data.mWaveIndex, i,
                  fDescribe(now).c_str());
    }
    // The wave lists start again where the save left them, and the level's second value
    // returns.
    if (level != nullptr)
    {
        tQuickSaveRecord record;
        record.mLevelValue = static_cast<s32>(data.mLevel.mLevelValue);
        record.mPlatformPrice = data.mLevel.mLevelFloat;
        record.mWaveLists = data.mWaveListsA;
        record.mVersusWaves = data.mWaveListsB;
        level->fApplySaveRecord(record);
    }
}
} // namespace Gav
