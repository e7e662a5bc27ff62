#pragma once

// The player's update of the downloadable content packages: a content-update job on its user's
// web client, driven from the UI ("contentUpdateState", "retryUpdateContent",
// "confirmUpdateContent", "cancelUpdateContent" and the job's progress and size). Once the job
// knows what is missing it is confirmed at once and goes on to download. A finished job whose
// record equals the profile's stored manifest is done; another record is stored in the profile
// and the update is done once the profile is saved. The packages downloaded are installed at
// the next start only after their digests match the manifest. An update ending while saves are
// busy ends from the deferred-call queue once they are not (a player gone by then drops it).
// Main thread only.

#include "engine/base/core/Types.hpp"
#include "game/webbackend/content/tContentUpdate.hpp"

namespace Gav
{
class tPlayer;
struct tContentManifest;

class tPlayerContentUpdate
{
public:
    enum eState : Ekr::s32
    {
        cIdle = 0,
        cWorking = 1,
        cConfirming = 2,
        cFailed = 3,
        cDone = 4,
    };

    explicit tPlayerContentUpdate(tPlayer& player);
    ~tPlayerContentUpdate();
    tPlayerContentUpdate(const tPlayerContentUpdate&) = delete;
    tPlayerContentUpdate& operator=(const tPlayerContentUpdate&) = delete;

    // Starts a job (at start-up, when the game asks and on a retry): nothing without a web
    // client or while a job exists, or while "Player_AllowContentRequest" is off. A job that
    // cannot be made or queued fails the update.
    void fRequestContentUpdate();
    // UI "retryUpdateContent": a new request in the idle and failed states only.
    void fRetry();
    // UI "confirmUpdateContent": only while confirming; true lets the job download, false
    // cancels it and fails the update.
    void fConfirmContentUpdate(bool confirm);
    // UI "cancelUpdateContent": with a job, it is cancelled and the update fails.
    void fCancel();
    // The end of the profile save a new manifest started (false: failed or not started).
    void fOnSaveEnded(bool saved);

    eState fContentUpdateState() const noexcept { return mState; }
    // UI "contentUpdatePercentComplete": -1 without a job.
    Ekr::s32 fPercentComplete() const noexcept;
    // UI "contentUpdateTotalSize": 0 without a job.
    Ekr::u64 fTotalSize() const noexcept;
    Ekr::u32 fAttempts() const noexcept { return mAttempts; }
    bool fConfirmed() const noexcept { return mConfirmed; }
    const Client::tContentUpdate* fJob() const noexcept { return mJob.fGetRawPtr(); }

    // The manifest of a job's record, as the profile keeps it.
    static void fManifestOf(const Client::tContentRecord& record, tContentManifest& manifest);
    static bool fSameManifest(const tContentManifest& a, const tContentManifest& b);

private:
    void fOnContentUpdateProgress(Client::tRequestBase* request);
    void fOnJobEnded();
    // Ends the update, or, while saves are busy, queues the end to be tried again at the next
    // tick (once: a later end meanwhile is dropped, the first result stands).
    void fFinishContentUpdate(bool done);

    tPlayer& mPlayer;
    Client::tContentUpdatePtr mJob;
    Client::tRequestSlot mProgressSlot;
    eState mState = cIdle;
    Ekr::u32 mAttempts = 0;
    bool mConfirmed = false;
    // A save started for a new manifest is running.
    bool mAwaitingSave = false;
    // The end is queued, waiting for the saves.
    bool mFinishQueued = false;
};
} // namespace Gav
