#pragma once

// What the engine needs of a cloud-storage (download) service: file records by path, a listing
// of every file, and read streams of a byte range that finish in the background. The service
// is pumped once per depot update. Main thread only; transfers run wherever the service runs
// them and are only polled here.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
struct tCloudStorageFileRecord
{
    tFilePathPtr mPath;
    u32 mSize = 0;
};

// One range of one file on its way.
class tCloudStorageReadStream : public tRefCounter
{
public:
    virtual bool fIsFinished() const noexcept = 0;
    virtual bool fSucceeded() const noexcept = 0;
    virtual bool fFailed() const noexcept = 0;
    // The bytes that arrived, once finished.
    virtual const u8* fData() const noexcept = 0;
    virtual u32 fByteCount() const noexcept = 0;
};

using tCloudStorageReadStreamPtr = tRefCounterPtr<tCloudStorageReadStream>;

class tCloudStorage : public tRefCounter
{
public:
    // False when the service has no such file.
    virtual bool fFindFile(const tFilePathPtr& path, tCloudStorageFileRecord& record) = 0;
    // A stream of at most `length` bytes from `offset`; null when it cannot be opened.
    virtual tCloudStorageReadStreamPtr fOpenReadStream(const tFilePathPtr& path, u32 offset, u32 length) = 0;
    virtual void fListFiles(tGrowableArray<tCloudStorageFileRecord>& out) = 0;
    virtual void fPump() {}

    bool fFileExists(const tFilePathPtr& path)
    {
        tCloudStorageFileRecord record;
        return fFindFile(path, record);
    }
};

using tCloudStoragePtr = tRefCounterPtr<tCloudStorage>;
} // namespace Ekr
