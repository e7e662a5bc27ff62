#include "game/player/tPlayerContentUpdate.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/profile/tProfileServices.hpp"
#include "game/profile/tUserProfile.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tRunListEvents.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// Guessed on: content requests are allowed unless an option file turns them off.
Ekr::tDevVarBool gAllowContentRequest("Player_AllowContentRequest", true);

// The job's gates: stop once the size is known, or go on to the end.
constexpr Ekr::s32 cGateSizeKnown = Client::tContentUpdate::cStateManifestRead;
constexpr Ekr::s32 cGateFinished = Client::tContentUpdate::cStateFinished;
// The client's queue of long jobs.
constexpr Ekr::u32 cContentJobQueue = 0;

tVersionText fContentVersionText(const Ekr::tVersionNumber& version)
{
    tVersionText text;
    text.mParts = {version.mMajor, version.mMinor, version.mBuild, version.mRevision};
    return text;
}

constexpr Ekr::s32 cContentLogGroup = 30;
} // namespace

tPlayerContentUpdate::tPlayerContentUpdate(tPlayer& player) : mPlayer(player)
{
    mProgressSlot.fBind<&tPlayerContentUpdate::fOnContentUpdateProgress>(this);
}

tPlayerContentUpdate::~tPlayerContentUpdate()
{
    mProgressSlot.fDisconnectAll();
    if (mJob)
    {
        mJob->fCancel();
    }
}

void tPlayerContentUpdate::fRequestContentUpdate()
{
    Client::tClient* const client = mPlayer.fWebClient();
    if (client == nullptr || mJob || !gAllowContentRequest)
    {
        return;
    }
    mJob = Client::tContentUpdate::fCreate(client, mConfirmed ? cGateFinished : cGateSizeKnown,
                                           fPlayerHost().fContentFolder());
    if (!mJob)
    {
        fFinishContentUpdate(false);
        return;
    }
    ++mAttempts;
    mJob->fCompletion().fConnect(&mProgressSlot);
    if (!client->fQueueRequest(mJob.fGetRawPtr(), cContentJobQueue))
    {
        fFinishContentUpdate(false);
        return;
    }
    mState = cWorking;
}

void tPlayerContentUpdate::fRetry()
{
    if (mState == cIdle || mState == cFailed)
    {
        fRequestContentUpdate();
    }
}

void tPlayerContentUpdate::fConfirmContentUpdate(bool confirm)
{
    if (mState != cConfirming)
    {
        return;
    }
    mState = cWorking;
    if (!mJob || mJob->fState() != Client::tContentUpdate::cStateManifestRead ||
        mJob->fGate() > cGateSizeKnown)
    {
        return;
    }
    if (confirm)
    {
        mConfirmed = true;
        mJob->fSetMinState(cGateFinished);
        return;
    }
    mJob->fCancel();
    fFinishContentUpdate(false);
}

void tPlayerContentUpdate::fCancel()
{
    if (mJob)
    {
        mJob->fCancel();
        fFinishContentUpdate(false);
    }
}

Ekr::s32 tPlayerContentUpdate::fPercentComplete() const noexcept
{
    return mJob ? mJob->fProgressPercent() : -1;
}

Ekr::u64 tPlayerContentUpdate::fTotalSize() const noexcept
{
    return mJob ? mJob->fTotalBytes() : 0;
}

void tPlayerContentUpdate::fOnContentUpdateProgress(Client::tRequestBase* request)
{
    if (!mJob || request != mJob.fGetRawPtr() || mAwaitingSave)
    {
        return;
    }
    // The job stays alive while it reports, whatever the update does with it.
    const Client::tContentUpdatePtr held = mJob;
    if (mJob->fState() == Client::tContentUpdate::cStateManifestRead && mJob->fGate() <= cGateSizeKnown)
    {
        // Kept as it always was: the size is not put to the player, the update goes on.
        mState = cConfirming;
        fConfirmContentUpdate(true);
        return;
    }
    if (mJob->fState() == Client::tContentUpdate::cStateFinished)
    {
        fOnJobEnded();
    }
}

void tPlayerContentUpdate::fOnJobEnded()
{
    const Client::tContentRecordPtr& record = mJob->fRecord();
    if (mJob->fHttpStatus() != 200 || !record)
    {
        fFinishContentUpdate(false);
        return;
    }
    tUserProfile& profile = *mPlayer.fGetUserProfile();
    tContentManifest received;
    fManifestOf(*record, received);
    if (fSameManifest(received, profile.mContentManifest))
    {
        fFinishContentUpdate(true);
        return;
    }
    profile.mContentManifest = std::move(received);
    mAwaitingSave = true;
    // A save that does not start reports at once.
    mPlayer.fSaveProfileForContentUpdate();
}

void tPlayerContentUpdate::fOnSaveEnded(bool saved)
{
    if (!mAwaitingSave)
    {
        return;
    }
    mAwaitingSave = false;
    fFinishContentUpdate(saved);
}

void tPlayerContentUpdate::fFinishContentUpdate(bool done)
{
    if (mFinishQueued)
    {
        return;
    }
    if (tProfileServices::fGet().fSavesBusy())
    {
        // The profile's manifest is handed on only once no save is writing it.
        const tPlayerWeakPtr player(&mPlayer);
        const auto retry = [player, done](Ekr::f32)
        {
            if (tPlayer* const target = player.fGet())
            {
                tPlayerContentUpdate& update = target->fStoreCustomer().fContentUpdate();
                update.mFinishQueued = false;
                update.fFinishContentUpdate(done);
            }
        };
        mFinishQueued = Ekr::tDeferredCallLogic::fQueueCall(Ekr::cRunListActST, retry);
        if (mFinishQueued)
        {
            return;
        }
    }
    mState = done ? cDone : cFailed;
    // An update that could not even make its job (no connection) ends quietly.
    if (mJob)
    {
        Ekr::fLogPrint(cContentLogGroup, "content update %s\n", done ? "done" : "failed");
    }
    // A profile that never received a manifest has none to hand on: an empty list would have
    // the game delete every package it holds.
    const tContentManifest& manifest = mPlayer.fGetUserProfile()->mContentManifest;
    if (manifest.mVersion.mParts[0] >= 0)
    {
        fPlayerHost().fTakeContentManifest(manifest);
    }
    mProgressSlot.fDisconnectAll();
    mJob.fRelease();
}

void tPlayerContentUpdate::fManifestOf(const Client::tContentRecord& record, tContentManifest& manifest)
{
    manifest.mVersion = fContentVersionText(record.mClientVersion);
    manifest.mManifestVersion = fContentVersionText(record.mContentVersion);
    manifest.mFiles.clear();
    manifest.mFiles.reserve(record.mFiles.size());
    for (const Client::tContentRecord::tFile& file : record.mFiles)
    {
        tContentFile entry;
        entry.mPath = file.mName;
        std::copy(std::begin(file.mMd5.mBytes), std::end(file.mMd5.mBytes), entry.mDigest.begin());
        manifest.mFiles.push_back(entry);
    }
}

// The client version and the (name, digest) pairs; the content version is not compared.
bool tPlayerContentUpdate::fSameManifest(const tContentManifest& a, const tContentManifest& b)
{
    return a.mVersion.mParts == b.mVersion.mParts &&
           std::equal(a.mFiles.begin(), a.mFiles.end(), b.mFiles.begin(), b.mFiles.end(),
                      [](const tContentFile& x, const tContentFile& y)
                      { return x.mPath == y.mPath && x.mDigest == y.mDigest; });
}
} // namespace Gav
