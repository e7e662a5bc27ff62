#pragma once

// Sound banks: one counted `tSoundBank` per bank file, loaded through the sound engine
// synchronously or on its bank thread, and unloaded by `tSoundBankManager::fUnloadAll` once
// nobody but the manager holds it.
//
// A bank sits in exactly one of the manager's lists: loaded, loading (an asynchronous load
// not yet completed), unloading, unloaded (released at the next `fUnloadAll`). Completions
// arrive on the sound engine's bank thread, so every list access is under the manager's lock.
// A failed load is reported through its error variable ("Debug_Audio_Error_LoadBank" and
// kin: "None", "Log", "Warning", "Assert"), keeps bank id 0 and sends no unload.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <atomic>
#include <mutex>
#include <string_view>

namespace Ekr
{
class tSoundBank : public tThreadSafeRefCounter
{
public:
    explicit tSoundBank(const tFilePathPtr& path) noexcept : mPath(path) {}
    ~tSoundBank() override = default;

    virtual const tFilePathPtr& fPath() const noexcept { return mPath; }
    // 0 until a load has succeeded (or while an asynchronous one runs).
    u32 fBankId() const noexcept { return mBankId; }

    void fLoad();
    void fLoadAsync();
    void fUnload();

private:
    static void fOnLoaded(u32 bankId, s32 result, void* cookie);
    static void fOnUnloaded(u32 bankId, s32 result, void* cookie);
    friend class tSoundBankManager;
    // Under the manager's lock.
    void fOnLoadCompleted(s32 result);
    void fOnUnloadCompleted(s32 result);

    tFilePathPtr mPath;
    // Written by the bank thread's completion as well.
    std::atomic<u32> mBankId{0};
};
using tSoundBankPtr = tRefCounterPtr<tSoundBank>;

class tSoundBankManager
{
public:
    static tSoundBankManager& fInstance();

    // Null with audio off or for an empty path.
    tSoundBankPtr fLoadBank(const tFilePathPtr& path);
    tSoundBankPtr fLoadBankAsync(const tFilePathPtr& path);
    // The bank a row of the sound-bank mapping names (tSoundBankMapping); null as above, or
    // when the mapping has no file for the name.
    tSoundBankPtr fLoadMappedBank(const tStringPtr& name);
    tSoundBankPtr fLoadMappedBankAsync(const tStringPtr& name);
    void fUnloadAll();
    // After the sound engine has stopped (which drops every bank it held): empties every list
    // without unloading, so that a later start loads its banks afresh.
    void fForgetAll();
    bool fIsBusy();

    // From the bank thread, with the sound engine's result.
    void fOnBankLoaded(tSoundBank* bank, s32 result);
    void fOnBankUnloaded(tSoundBank* bank, s32 result);

    // For tests: the number of banks in each list.
    u32 fLoadedCount();
    u32 fLoadingCount();
    u32 fUnloadingCount();

private:
    using tBankList = tGrowableArray<tSoundBankPtr>;
    static tSoundBank* fFind(const tBankList& list, const tFilePathPtr& path) noexcept;
    static void fMove(tBankList& from, tBankList& to, tSoundBank* bank);

    std::mutex mLock;
    tBankList mLoaded;
    tBankList mLoading;
    tBankList mUnloading;
    tBankList mUnloaded;
};

// The sound engine's id of a file name: the name cut at its last full stop, hashed.
u32 fSoundIdFromName(std::u16string_view name);
} // namespace Ekr
