#pragma once

// The player's update of the downloadable content packages as the UI drives it
// ("contentUpdateState", "retryUpdateContent", "confirmUpdateContent", "cancelUpdateContent",
// and the job's progress and size): its state and the job while one runs. Main thread only.

#include "engine/base/core/Types.hpp"
#include "game/webbackend/content/tContentUpdate.hpp"

namespace Gav
{
class tPlayer;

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

    explicit tPlayerContentUpdate(tPlayer& player) : mPlayer(player) {}
    tPlayerContentUpdate(const tPlayerContentUpdate&) = delete;
    tPlayerContentUpdate& operator=(const tPlayerContentUpdate&) = delete;

    // UI "retryUpdateContent": a new request in the idle and failed states only.
    void fRetry();
    // UI "confirmUpdateContent": only while confirming; true lets the job go on, false cancels
    // it and fails the update.
    void fConfirm(bool confirm);
    // UI "cancelUpdateContent": the job, when there is one, is cancelled; back to idle.
    void fCancel();

    eState fState() const noexcept { return mState; }
    // UI "contentUpdatePercentComplete": -1 without a job.
    Ekr::s32 fPercentComplete() const noexcept { return mJob ? mJob->fProgressPercent() : -1; }
    // UI "contentUpdateTotalSize": 0 without a job.
    Ekr::u64 fTotalSize() const noexcept { return mJob ? mJob->fTotalBytes() : 0u; }
    const Client::tContentUpdate* fJob() const noexcept { return mJob.fGetRawPtr(); }

private:
    tPlayer& mPlayer;
    Client::tContentUpdatePtr mJob;
    eState mState = cIdle;
};
} // namespace Gav
