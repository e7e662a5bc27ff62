#include "game/profile/tProfileSaveTask.hpp"

#include "game/profile/ProfileStorage.hpp"

#include "engine/base/workers/tWorkerJob.hpp"
#include "engine/base/workers/tWorkerJobPool.hpp"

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
    // work finished also sees how it went.
    void fRun()
    {
        bool stored = false;
        if (mStore)
        {
            Ekr::tByteArray block;
            fFrameProfileBlob(mArchive.fBegin(), mArchive.fCount(), block);
            const Ekr::tRefCounterPtr<Ekr::tCloudProfileWriter> writer(new Ekr::tCloudProfileWriter(*mStore));
            stored = writer->fWrite(block.fBegin(), block.fCount());
        }
        fEnd(!stored);
    }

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
    std::atomic<Ekr::u32> mFinished{0};
    std::atomic<Ekr::u32> mFailed{0};
};

namespace
{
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
} // namespace Gav
