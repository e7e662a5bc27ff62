/*
 * Downloads one stored file chunk by chunk, paced by its caller. fCreate takes the size from the
 * storage's record, fStart opens the first stream, and fPump copies a finished chunk and opens the
 * next stream at offset mReceived. Comparing mReceived with the recorded size decides between
 * completion and failure, so the two queries only read what fPump and fOpenStream leave behind.
 */
#include "engine/resource/providers/tCloudStorageReadRequest.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
namespace
{
tDevVarU32 gChunkSize("Network_FileDownloader_ChunkSize", 0x500000);
} // namespace

tCloudStorageReadRequestPtr tCloudStorageReadRequest::fCreate(const tFilePathPtr& path,
                                                              tCloudStorage& storage)
{
    tCloudStorageFileRecord record;
    if (!storage.fFindFile(path, record))
    {
        return {};
    }
    return tCloudStorageReadRequestPtr(new tCloudStorageReadRequest(path, record.mSize, storage));
}

// A chunk size of zero is raised to 1, because a stream of length zero could never move the offset
// forward.
tCloudStorageReadRequest::tCloudStorageReadRequest(const tFilePathPtr& path, u32 size,
                                                   tCloudStorage& storage) noexcept
    : mStorage(&storage), mPath(path), mSize(size), mChunkSize(gChunkSize.mValue != 0 ? gChunkSize.mValue : 1)
{
}

void tCloudStorageReadRequest::fStart(u8* destination, u32)
{
    mWritePos = 0;
    mDestination = destination;
    fOpenStream();
}

void tCloudStorageReadRequest::fOpenStream()
{
    mStream = mStorage->fOpenReadStream(mPath, mReceived, mChunkSize);
    // A stream that cannot be opened would leave the load waiting for ever.
    mBroken = mBroken || !mStream;
}

void tCloudStorageReadRequest::fPump()
{
    if (!mStream || !mStream->fIsFinished())
    {
        return;
    }
    if (!mStream->fSucceeded() || mReceived >= mSize)
    {
        return;
    }
    const u32 count = mStream->fByteCount();
    if (count == 0)
    {
        // An empty chunk before the end would be asked for again and again.
        mBroken = true;
        return;
    }
    if (mDestination != nullptr)
    {
        // The copy is clamped to the room left: with a recorded size of 4 and a chunk of 18 bytes,
        // 4 are copied while mReceived becomes 18, which fHasFailed reports.
        std::memcpy(mDestination + mWritePos, mStream->fData(), std::min(count, mSize - mReceived));
    }
    // More than the record promised still counts, so that the request fails.
    mReceived = static_cast<u32>(std::min<u64>(static_cast<u64>(mReceived) + count, 0xFFFFFFFFu));
    mWritePos += count;
    if (mReceived < mSize)
    {
        fOpenStream();
    }
}

bool tCloudStorageReadRequest::fIsComplete() const noexcept
{
    // An empty file is complete once its stream is open; before that, 0 == 0 must not count as
    // success.
    return (mStream || mSize != 0) && mReceived == mSize;
}

bool tCloudStorageReadRequest::fHasFailed() const noexcept
{
    return mBroken || (mStream && (mStream->fFailed() || mReceived > mSize));
}
} // namespace Ekr
