#pragma once

// The game session: the players' input and the session's events between the application and
// the network session. Lobbies, level loads and replays come later; until then the session
// keeps what it is told, so that the application's side of the conversation holds.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav
{
// What the session knows of the local users' state; counted, as players refer to it.
class tUserStatusRecord : public Ekr::tRefCounter
{
};

class tGameAppSession
{
public:
    // One input record of a frame.
    struct tInputRecord
    {
        Ekr::u32 mFrame = 0;
    };
    struct tNotice
    {
        Ekr::u32 mId = 0;
        Ekr::u64 mValue = 0;
    };

    void fOnLocalUsersChanged() noexcept { ++mLocalUserUpdates; }
    // The session's frame: it takes the processed input records (the players' input is played
    // from them once sessions run).
    void fOnTick(Ekr::f32) noexcept
    {
        ++mTicks;
        mProcessed.fSetCount(0);
    }
    // A level switch was asked for: the level-load state starts at the session's next tick.
    void fOnLevelSwitch() noexcept { ++mLevelSwitches; }
    void fStatisticsStep(Ekr::s32 value) noexcept
    {
        ++mStatisticsSteps;
        mLastStatisticsValue = value;
    }
    void fOnInput(Ekr::u32 frame) { mGathered.fPushBack(tInputRecord{frame}); }
    // The records gathered since the last frame join the end of the processed ones.
    void fProcessGatheredInput()
    {
        for (const tInputRecord& record : mGathered)
        {
            mProcessed.fPushBack(record);
        }
        mGathered.fSetCount(0);
    }
    void fNotice(Ekr::u32 id, Ekr::u64 value) { mNotices.fPushBack(tNotice{id, value}); }
    void fCreateUserStatusRecord() { mUserStatus = new tUserStatusRecord; }
    // A networked level's rewind goes to the session, which passes it to the other machines
    // once sessions run.
    void fRequestRewind(Ekr::s32 wave) noexcept
    {
        mLastRewindRequest = wave;
        ++mRewindRequests;
    }
    // The session's bookkeeping of a finished (or, with quit, abandoned) match; counted until
    // sessions run.
    void fOnMatchEnded(bool quit) noexcept
    {
        ++mMatchesEnded;
        mMatchesQuit += quit ? 1u : 0u;
    }
    // A level is about to load from a rewind save.
    void fOnSaveGameLoading() noexcept { ++mSaveGameLoads; }
    // Joins the session an invitation names (sessions and lobbies come later: it is counted).
    void fJoinInviteSession(Ekr::u64 inviteId) noexcept
    {
        mJoinedInvite = inviteId;
        ++mInviteJoins;
    }
    // The application raised the event of a pending invitation (counted until lobbies run).
    void fOnInviteEventFired() noexcept { ++mInviteEventsFired; }
    bool fLoadingLevel() const noexcept { return mLoadingLevel != 0; }
    void fSetLoadingLevel(bool loading) noexcept { mLoadingLevel = loading ? 1 : 0; }

    // What a front-end load does with a running session.
    static constexpr Ekr::u32 cFrontEndLoadDestroySession = 0;
    static constexpr Ekr::u32 cFrontEndLoadEndSession = 1;
    // The script class "GameAppSession" and its two constants (bindings/tGameAppSessionScript.cpp).
    // The session keeps no user lists and runs no searches of its own yet: those members answer
    // as a session without any.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    const Ekr::tRefCounterPtr<tUserStatusRecord>& fUserStatus() const noexcept { return mUserStatus; }
    const Ekr::tGrowableArray<tInputRecord>& fGatheredInput() const noexcept { return mGathered; }
    const Ekr::tGrowableArray<tInputRecord>& fProcessedInput() const noexcept { return mProcessed; }
    const Ekr::tGrowableArray<tNotice>& fNotices() const noexcept { return mNotices; }

    Ekr::u32 mLocalUserUpdates = 0;
    Ekr::u32 mTicks = 0;
    Ekr::u32 mLevelSwitches = 0;
    Ekr::u32 mStatisticsSteps = 0;
    Ekr::s32 mLastStatisticsValue = 0;
    Ekr::u32 mLoadingLevel = 0;
    Ekr::u32 mRewindRequests = 0;
    Ekr::s32 mLastRewindRequest = -1;
    Ekr::u32 mSaveGameLoads = 0;
    Ekr::u32 mMatchesEnded = 0;
    Ekr::u32 mMatchesQuit = 0;
    Ekr::u32 mInviteJoins = 0;
    Ekr::u32 mInviteEventsFired = 0;
    Ekr::u64 mJoinedInvite = 0;
    Ekr::u32 mFrontEndLoadBehavior = cFrontEndLoadDestroySession;
    Ekr::u32 mIsQuickMatch = 0;

private:
    Ekr::tRefCounterPtr<tUserStatusRecord> mUserStatus;
    Ekr::tGrowableArray<tInputRecord> mGathered;
    Ekr::tGrowableArray<tInputRecord> mProcessed;
    Ekr::tGrowableArray<tNotice> mNotices;
};
} // namespace Gav
