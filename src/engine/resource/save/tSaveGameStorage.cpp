#include "engine/resource/save/tSaveGameStorage.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/save/SaveFolder.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/thread/Thread.hpp"

#include <string_view>

namespace Ekr
{
namespace
{
// Waits until the thread's procedure has returned.
void fJoin(const tThread& thread) noexcept
{
    while (thread.fHasHandle() && thread.fIsRunning())
    {
        Platform::fYield();
    }
}

// Whether the name is only a save's file name: no folder, nothing that climbs.
bool fIsPlainName(std::string_view name) noexcept
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}
} // namespace

// ---- tSaveGameListRequest ----

tSaveGameListRequest::~tSaveGameListRequest()
{
    fJoin(mThread);
}

bool tSaveGameListRequest::fStart(const tSaveUserPtr& user, u32 valueA, u32 valueB)
{
    if (fIsListing())
    {
        return false;
    }
    fJoin(mThread);
    mUser = user;
    mValueA = valueA;
    mValueB = valueB;
    mEntries.clear();
    mListing.store(1, std::memory_order_release);
    if (!mThread.fStart(&tSaveGameListRequest::fThreadMain, cSaveThreadName, this, -1))
    {
        mListing.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

u32 tSaveGameListRequest::fThreadMain(void* self)
{
    auto& request = *static_cast<tSaveGameListRequest*>(self);
    FileSystem::fForEachFile(
        fSaveFolder(), false, false, nullptr,
        [&](const tFilePathPtr& name)
        {
            const std::string_view text = name.fView();
            if (text.ends_with(cSaveWriteSuffix))
            {
                return;
            }
            request.mEntries.push_back({0, tStringPtr(text), StringUtil::fUtf8ToWide(text)});
        });
    request.mListing.store(0, std::memory_order_release);
    return 0;
}

// ---- tSaveGameStorageRequest ----

tSaveGameStorageRequest::~tSaveGameStorageRequest()
{
    fJoin(mThread);
}

void tSaveGameStorageRequest::fSetData(tByteArray& block) noexcept
{
    mData.fDeleteArray();
    std::swap(mData, block);
}

bool tSaveGameStorageRequest::fStart(const tSaveUserPtr& user, const tSaveGameEntry& entry)
{
    if (fStatus() == cRunning)
    {
        return false;
    }
    fJoin(mThread);
    mUser = user;
    mEntry = entry;
    mStatus.store(cRunning, std::memory_order_release);
    if (!mThread.fStart(&tSaveGameStorageRequest::fThreadMain, cSaveThreadName, this, -1))
    {
        mStatus.store(cFailed, std::memory_order_release);
        return false;
    }
    return true;
}

bool tSaveGameStorageRequest::fIsFinished() const noexcept
{
    return fStatus() != cRunning && !(mThread.fHasHandle() && mThread.fIsRunning());
}

void tSaveGameStorageRequest::fTakeData(tByteArray& out) noexcept
{
    out.fDeleteArray();
    std::swap(out, mData);
}

u32 tSaveGameStorageRequest::fThreadMain(void* self)
{
    auto& request = *static_cast<tSaveGameStorageRequest*>(self);
    const bool ok = request.mMode == cWrite ? request.fWrite() : request.fRead();
    request.mStatus.store(ok ? cIdle : cFailed, std::memory_order_release);
    return 0;
}

// ---- tSaveGameWriteRequest / tSaveGameReadRequest ----

tSaveGameWriteRequest::~tSaveGameWriteRequest()
{
    // The worker calls the overrides: it must be done before this part goes.
    while (fStatus() == cRunning)
    {
        Platform::fYield();
    }
}

bool tSaveGameWriteRequest::fWrite()
{
    const std::string_view name = mEntry.mFileName.fView();
    if (!fIsPlainName(name))
    {
        return false;
    }
    const tFilePathPtr path = fSaveFilePath(tFilePathPtr(name));
    FileSystem::fCreateDirectories(path.fParentDirectory(cPlatformPcDx11));
    std::string osPath;
    if (!Platform::fTranslatePath(path.fView(), osPath))
    {
        return false;
    }
    // The new file takes a name of this process and write of its own, since another game on the
    // same user folder may save the same file at the same time (a rewind point of the same wave).
    std::string error;
    return Platform::fWriteWholeFileAt(osPath, mData.fBegin(), mData.fCount(), error, SIZE_MAX,
                                       mBeforeReplace);
}

tSaveGameReadRequest::~tSaveGameReadRequest()
{
    while (fStatus() == cRunning)
    {
        Platform::fYield();
    }
}

bool tSaveGameReadRequest::fRead()
{
    const std::string_view name = mEntry.mFileName.fView();
    mData.fDeleteArray();
    if (!fIsPlainName(name))
    {
        return false;
    }
    const tFilePathPtr path = fSaveFilePath(tFilePathPtr(name));
    // The size is the opened file's (another game may replace the save meanwhile); a whole-file
    // read refuses an empty file, which is an empty save.
    if (FileSystem::fReadFile(mData, path))
    {
        return true;
    }
    mData.fDeleteArray();
    return FileSystem::fFileExists(path) && FileSystem::fFileSize(path) == 0;
}
} // namespace Ekr
