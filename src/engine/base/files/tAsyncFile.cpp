#include "engine/base/files/tAsyncFile.hpp"

#include "engine/base/files/AsyncFileReaderQueue.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tThread.hpp"

namespace Ekr
{
tAsyncFile::tAsyncFile(AsyncFileReaderQueue& queue, const tFilePathPtr& path) noexcept
    : mQueue(&queue), mPath(path)
{
}

tAsyncFile::~tAsyncFile() = default;

tAsyncFilePtr tAsyncFile::fOpen(const tFilePathPtr& path, u32 priority, AsyncFileReaderQueue* queue)
{
    AsyncFileReaderQueue& reader = queue != nullptr ? *queue : tAsyncFileSystem::fNextQueue();
    tAsyncFilePtr file(new tAsyncFile(reader, path));
    file->fSetState(cOpenPending);
    reader.fQueueOpen(file.fGetRawPtr(), priority);
    return file;
}

tAsyncFilePtr tAsyncFile::fCreateRead(tAsyncFile& file, u64 offset)
{
    tAsyncFilePtr request(new tAsyncFile(*file.mQueue, file.mPath));
    request->mParent = &file;
    request->mSize = file.mSize;
    request->mBaseOffset = offset;
    request->fSetState(cOpened);
    return request;
}

void tAsyncFile::fRead(const tReadDesc& read, u32 priority)
{
    mRead = read;
    fSetState(cReadPending);
    mQueue->fQueueRead(this, priority);
}

void tAsyncFile::fSetPriority(u32 priority)
{
    if (fIsPending())
    {
        mQueue->fQueueReprioritize(this, priority);
    }
}

void* tAsyncFile::fTakeBuffer(u32* capacity) noexcept
{
    void* buffer = mRead.mDestination;
    if (capacity != nullptr)
    {
        *capacity = mRead.mCapacity;
    }
    mRead.mDestination = nullptr;
    mRead.mCapacity = 0;
    return buffer;
}

void tAsyncFile::fRelease() noexcept
{
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    {
        return;
    }
    if (mParent)
    {
        delete this;
    }
    else
    {
        mQueue->fQueueDelete(this);
    }
}

void tAsyncFile::fOpenOnThread()
{
    if (mParent)
    {
        fSetState(cOpenFailed);
        return;
    }
    const bool opened = mFile.fOpen(mPath.fView(), Platform::tFile::eMode::cRead);
    mSize = opened ? static_cast<u64>(mFile.fSize()) : 0;
    if (mSize == 0)
    {
        mFile.fClose();
        fSetState(cOpenFailed);
        return;
    }
    fSetState(cOpened);
}

void tAsyncFile::fReadOnThread()
{
    const Platform::tFile& file = mParent ? mParent->mFile : mFile;
    mLastWriteTime = file.fWriteTime();
    const u64 available = mSize > mRead.mOffset ? mSize - mRead.mOffset : 0;
    const u64 bytes = mRead.mBytesToRead != 0 ? mRead.mBytesToRead : available;
    const bool ok = mRead.mCompressed == 0 && mRead.mDestination != nullptr && bytes == mRead.mCapacity &&
                    bytes <= available && file.fReadAt(mRead.mDestination, bytes, mRead.mOffset) == bytes;
    fSetState(ok ? cReadDone : cReadFailed);
}

s32 tAsyncFileSystem::fReaderAffinityMask(u32 processors) noexcept
{
    const u32 count = processors == 0 ? 1 : processors;
    const u32 chosen = count <= 2 ? 1 : count <= 4 ? count - 1 : 3;
    return static_cast<s32>(1u << (chosen % count));
}

AsyncFileReaderQueue& tAsyncFileSystem::fNextQueue()
{
    static tNeverDestroyed<AsyncFileReaderQueue> queue(fReaderAffinityMask(fProcessorCount()));
    return queue.fGet();
}
} // namespace Ekr
