#include "game/profile/tProfileSaveTask.hpp"

#include "game/profile/ProfileStorage.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/workers/tWorkerJob.hpp"
#include "engine/base/workers/tWorkerJobPool.hpp"

#include "platform/steam/SteamUser.hpp"

#include <atomic>
#include <utility>

namespace Gav
{
class tProfileSaveTask::tWork : public Ekr::tThreadSafeRefCounter
{
public:
    tWork(Ekr::tRefCounterPtr<Ekr::tCloudProfileStore> store, Ekr::tByteArray& archive)
        : mStore(std::move(store))
    {
        std::swap(mArchive, archive);
    }

    // On the worker: stores the block and reports, failure first, so that whoever sees the
    // work finished also sees how it went. The block stays for the user's copy.
    void fRun()
    {
        bool stored = false;
        if (mStore)
        {
            fFrameProfileBlob(mArchive.fBegin(), mArchive.fCount(), mBlock);
            if (mStopHalfWay)
            {
                Platform::Steam::fInjectWriteFailures(1);
            }
            const Ekr::tRefCounterPtr<Ekr::tCloudProfileWriter> writer(new Ekr::tCloudProfileWriter(*mStore));
            stored = writer->fWrite(mBlock.fBegin(), mBlock.fCount());
        }
        fEnd(!stored);
    }

    // Once the work has ended, on the main thread: the stored blob.
    const Ekr::tByteArray& fBlock() const noexcept { return mBlock; }

    // Set before the work is posted.
    bool mStopHalfWay = false;

    void fEnd(bool failed) noexcept
    {
        mFailed.store(failed ? 1 : 0, std::memory_order_relaxed);
        mFinished.store(1, std::memory_order_release);
    }

    bool fFinished() const noexcept { return mFinished.load(std::memory_order_acquire) != 0; }
    bool fFailed() const noexcept { return mFailed.load(std::memory_order_relaxed) != 0; }

private:
    const Ekr::tRefCounterPtr<Ekr::tCloudProfileStore> mStore;
    Ekr::tByteArray mArchive;
    Ekr::tByteArray mBlock;
    std::atomic<Ekr::u32> mFinished{0};
    std::atomic<Ekr::u32> mFailed{0};
};

namespace
{
// A debug switch for tests of what a failed save leaves behind: the next this many profile saves
// stop half-way through writing their file, as a full disk stops them.
Ekr::tDevVarS32 gFailSaveWrites("Debug_Profile_FailSaveWrites", 0);

// Runs the work once; a job deleted unrun (the pool going away at exit) ends it failed, so
// that nothing waits on it for ever.
class tProfileSaveJob : public Ekr::tWorkerJob
{
public:
    explicit tProfileSaveJob(tProfileSaveTask::tWork* work) : mWork(work) {}
    ~tProfileSaveJob() override
    {
        if (!mRan)
        {
            mWork->fEnd(true);
        }
    }

    void fRun() override
    {
        mRan = true;
        mWork->fRun();
    }

private:
    Ekr::tRefCounterPtr<tProfileSaveTask::tWork> mWork;
    bool mRan = false;
};
} // namespace

tProfileSaveTask::tProfileSaveTask(Ekr::tUser* user, Ekr::tByteArray& archive)
    : mUser(user), mWork(new tWork(user != nullptr ? user->fCloudProfileStore()
                                                   : Ekr::tRefCounterPtr<Ekr::tCloudProfileStore>(),
                                   archive))
{
}

tProfileSaveTask::~tProfileSaveTask() = default;

bool tProfileSaveTask::fStart()
{
    tSaveTask::fStart();
    if (gFailSaveWrites.mValue > 0)
    {
        --gFailSaveWrites.mValue;
        mWork->mStopHalfWay = true;
    }
    Ekr::fWorkerJobPool().fPost(new tProfileSaveJob(mWork.fGetRawPtr()));
    return true;
}

bool tProfileSaveTask::fIsFinished()
{
    if (!mWork->fFinished())
    {
        return false;
    }
    mFailed = mWork->fFailed() ? 1 : 0;
    mFinished = 1;
    return true;
}

void tProfileSaveTask::fOnFinished()
{
    if (!mWork->fFinished())
    {
        return;
    }
    if (mWork->fFailed())
    {
        Ekr::fLogRaw(0, "Warning: the profile could not be saved; the stored profile stays as it was\n");
        return;
    }
    if (mUser)
    {
        const Ekr::tByteArray& block = mWork->fBlock();
        mUser->fSetStoredProfileData(block.fBegin(), block.fCount());
    }
}
} // namespace Gav
