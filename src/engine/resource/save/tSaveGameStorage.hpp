#pragma once

// The user's save files, read and written on a worker thread of their own so that the main
// thread never waits for the disk. A caller makes a request, starts it, polls `fIsFinished`
// (or `fIsListing`) once per frame and then takes the result; the request's fields belong to
// the worker until it reports completion. A write goes to a new file that is then renamed over
// the old one, so a save interrupted at any point leaves the previous save whole.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/threads/tThread.hpp"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace Ekr
{
// The signed-in user a request is made for; kept, not used, by the disk storage.
using tSaveUserPtr = tRefCounterPtr<tRefCounter>;

struct tSaveGameEntry
{
    // 0 for entries produced by listing.
    u32 mKind = 0;
    // The file's name inside the save folder.
    tStringPtr mFileName;
    std::u16string mDisplayName;
};

// The name of the worker thread of every request.
inline constexpr const char* cSaveThreadName = "SaveGameStorage_ThreadedMain";
// The ending of the file that a save was once written to before it replaced the save: one left
// behind is never listed.
inline constexpr const char* cSaveWriteSuffix = ".saving";

class tSaveGameListRequest
{
public:
    tSaveGameListRequest() noexcept = default;
    // Waits for the worker.
    ~tSaveGameListRequest();
    tSaveGameListRequest(const tSaveGameListRequest&) = delete;
    tSaveGameListRequest& operator=(const tSaveGameListRequest&) = delete;

    // Lists the files directly in the save folder; false (and listing over, with no entries)
    // when the worker cannot start.
    bool fStart(const tSaveUserPtr& user, u32 valueA, u32 valueB);
    bool fIsListing() const noexcept { return mListing.load(std::memory_order_acquire) != 0; }
    // Valid once listing is over.
    const std::vector<tSaveGameEntry>& fEntries() const noexcept { return mEntries; }

private:
    static u32 fThreadMain(void* self);

    std::atomic<u32> mListing{0};
    tThread mThread;
    std::vector<tSaveGameEntry> mEntries;
    tSaveUserPtr mUser;
    u32 mValueA = 0;
    u32 mValueB = 0;
};

class tSaveGameStorageRequest
{
public:
    enum eStatus : u32
    {
        cIdle = 0,
        cRunning = 1,
        cFailed = 2,
    };
    enum eMode : u32
    {
        cRead = 0,
        cWrite = 1,
    };

    // Waits for the worker.
    virtual ~tSaveGameStorageRequest();
    tSaveGameStorageRequest(const tSaveGameStorageRequest&) = delete;
    tSaveGameStorageRequest& operator=(const tSaveGameStorageRequest&) = delete;

    // The request takes the block over; the caller's block is left empty.
    void fSetData(tByteArray& block) noexcept;
    // Runs the request on its worker for the entry's file; false when it is still running
    // or the worker cannot start. A worker that cannot start leaves the request failed and
    // finished.
    bool fStart(const tSaveUserPtr& user, const tSaveGameEntry& entry);
    bool fIsFinished() const noexcept;
    u32 fStatus() const noexcept { return mStatus.load(std::memory_order_acquire); }
    u32 fMode() const noexcept { return mMode; }
    // Hands the data block to the caller; the request's block becomes empty.
    void fTakeData(tByteArray& out) noexcept;

protected:
    explicit tSaveGameStorageRequest(eMode mode) noexcept : mMode(mode) {}

    // On the worker; false for a failed operation.
    virtual bool fWrite() { return true; }
    virtual bool fRead() { return true; }

    tByteArray mData;
    tSaveGameEntry mEntry;

private:
    static u32 fThreadMain(void* self);

    const eMode mMode;
    std::atomic<u32> mStatus{cIdle};
    std::atomic<u32> mWorking{0};
    tThread mThread;
    tSaveUserPtr mUser;
};

class tSaveGameWriteRequest : public tSaveGameStorageRequest
{
public:
    tSaveGameWriteRequest() noexcept : tSaveGameStorageRequest(cWrite) {}
    ~tSaveGameWriteRequest() override;

    // Called on the worker once the new file is complete, before it replaces the save; false
    // stops the write there (an interruption, in tests).
    std::function<bool()> mBeforeReplace;

protected:
    bool fWrite() override;
};

class tSaveGameReadRequest : public tSaveGameStorageRequest
{
public:
    tSaveGameReadRequest() noexcept : tSaveGameStorageRequest(cRead) {}
    ~tSaveGameReadRequest() override;

protected:
    // The file's bytes, or a zero-filled block of its size when it cannot be read whole.
    bool fRead() override;
};
} // namespace Ekr
