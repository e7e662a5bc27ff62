/*
 * Hands file reads to a few detached threads through one queue and lets the caller collect the
 * byte count later. fStart fills in the request and queues the object itself, so it must stay
 * where it is until the read ends. fServe runs on a reader thread and publishes mGot and mDone
 * under mLock, on which fWait sleeps. mPending is used by the calling side alone and takes no
 * lock.
 */
#include "platform/file/OverlappedRead.hpp"

#include <deque>
#include <thread>

namespace Platform
{
namespace
{
// Four threads take started reads in order; made on first use and kept for the process.
class tReaderPool
{
public:
    static constexpr unsigned cThreads = 4;

    static tReaderPool& fInstance()
    {
        // Never deleted, because the detached threads use the queue and its lock until the process
        // ends.
        static tReaderPool* const pool = new tReaderPool();
        return *pool;
    }

    void fPush(tOverlappedRead* read)
    {
        {
            std::lock_guard lock(mLock);
            mQueue.push_back(read);
        }
        mSignal.notify_one();
    }

private:
    tReaderPool()
    {
        for (unsigned i = 0; i < cThreads; ++i)
        {
            std::thread([this] { fRun(); }).detach();
        }
    }

    [[noreturn]] void fRun()
    {
        for (;;)
        {
            tOverlappedRead* read = nullptr;
            {
                std::unique_lock lock(mLock);
                mSignal.wait(lock, [this] { return !mQueue.empty(); });
                read = mQueue.front();
                mQueue.pop_front();
            }
            // Served after the queue's lock is released, so a slow disk holds up neither fPush nor
            // the other threads.
            read->fServe();
        }
    }

    std::mutex mLock;
    std::condition_variable mSignal;
    std::deque<tOverlappedRead*> mQueue;
};
} // namespace

tOverlappedRead::~tOverlappedRead()
{
    if (mPending)
    {
        fWait();
    }
}

bool tOverlappedRead::fStart(const tFile& file, void* buffer, std::size_t bytes, std::uint64_t offset)
{
    if (mPending || !file.fIsOpen())
    {
        return false;
    }
    mFile = &file;
    mBuffer = buffer;
    mBytes = bytes;
    mOffset = offset;
    {
        std::lock_guard lock(mLock);
        mDone = false;
        mGot = 0;
    }
    mPending = true;
    tReaderPool::fInstance().fPush(this);
    return true;
}

void tOverlappedRead::fServe() noexcept
{
    const std::size_t got = mFile->fReadAt(mBuffer, mBytes, mOffset);
    std::lock_guard lock(mLock);
    mGot = got;
    mDone = true;
    // Notified under the lock: the waiter may destroy the object as soon as it sees mDone.
    mDoneSignal.notify_all();
}

std::int64_t tOverlappedRead::fWait() noexcept
{
    if (!mPending)
    {
        return -1;
    }
    std::unique_lock lock(mLock);
    mDoneSignal.wait(lock, [this] { return mDone; });
    // Cleared once the result is in, so the object can start another read.
    mPending = false;
    return static_cast<std::int64_t>(mGot);
}
} // namespace Platform
