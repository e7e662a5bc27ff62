#pragma once

// Fetches one file from the cloud-storage service in chunks: it opens a stream of at most one
// chunk from the bytes received so far, copies each finished chunk into the destination and
// opens the next until the whole file has arrived. The loader pumps it once per update.

#include "engine/resource/providers/tCloudStorage.hpp"

namespace Ekr
{
class tCloudStorageReadRequest;
using tCloudStorageReadRequestPtr = tRefCounterPtr<tCloudStorageReadRequest>;

class tCloudStorageReadRequest : public tRefCounter
{
public:
    // Null when the service has no such file. The chunk size comes from
    // "Network_FileDownloader_ChunkSize".
    static tCloudStorageReadRequestPtr fCreate(const tFilePathPtr& path, tCloudStorage& storage);

    // Opens the first stream; the destination takes exactly `fSize` bytes (or is null, when the
    // bytes are only counted).
    void fStart(u8* destination, u32 bytes);
    // Moves at most one finished chunk.
    void fPump();
    bool fIsComplete() const noexcept;
    bool fHasFailed() const noexcept;
    bool fIsFinished() const noexcept { return fIsComplete() || fHasFailed(); }

    u32 fSize() const noexcept { return mSize; }
    u32 fReceived() const noexcept { return mReceived; }
    u32 fChunkSize() const noexcept { return mChunkSize; }

private:
    tCloudStorageReadRequest(const tFilePathPtr& path, u32 size, tCloudStorage& storage) noexcept;
    void fOpenStream();

    tCloudStoragePtr mStorage;
    tCloudStorageReadStreamPtr mStream;
    tFilePathPtr mPath;
    u32 mSize;
    u32 mReceived = 0;
    u32 mChunkSize;
    u8* mDestination = nullptr;
    u32 mWritePos = 0;
    // A stream could not be opened, or a chunk came back empty.
    bool mBroken = false;
};
} // namespace Ekr
