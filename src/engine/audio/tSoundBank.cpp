/*
 * Loads and unloads sound banks through the sound engine and tracks each one's progress by the
 * manager list it sits in. A request finds or creates a bank under the manager's lock, puts it in
 * a list and then calls the engine; an asynchronous result returns through a static callback,
 * whose cookie is the raw bank pointer, and moves the bank on. The list entry keeps the bank alive
 * while the engine holds that pointer. Bank id 0 marks a bank with nothing to unload, and also
 * tells the manager that no completion will come.
 */
#include "engine/audio/tSoundBank.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/audio/tSoundBankMapping.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/sound/SoundEngine.hpp"

namespace Ekr
{
namespace
{
// The values index both the name table and the variable cache below, so their order and number
// must match those arrays.
enum class eBankError
{
    cLoadBank,
    cLoadBankAsync,
    cLoadBankAsyncComplete,
    cUnloadBankAsync,
    cUnloadBankAsyncComplete,
};

constexpr const char* cBankErrorNames[] = {"Debug_Audio_Error_LoadBank", "Debug_Audio_Error_LoadBankAsync",
                                           "Debug_Audio_Error_LoadBankAsyncComplete",
                                           "Debug_Audio_Error_UnloadBankAsync",
                                           "Debug_Audio_Error_UnloadBankAsyncComplete"};
// Made on first use: declared, so that option files that set them name no unknown setting.
const struct tDeclareBankErrors
{
    tDeclareBankErrors()
    {
        for (const char* name : cBankErrorNames)
        {
            tDevMenu::fInstance().fDeclareLaterVariable(name);
        }
    }
} cDeclareBankErrors;

// Each variable is made on first use of its operation and kept until the process ends.
tDevVarEnum& fErrorVariable(eBankError error)
{
    // These statics outlive the call because the variables keep being used after it. The lock is
    // needed since failures are reported from the bank thread as well as from loading threads.
    static const char* const cLevels[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames levels("ErrorReport", cLevels, 4);
    static std::mutex lock;
    static tDevVarEnum* variables[5] = {};
    const std::lock_guard<std::mutex> guard(lock);
    tDevVarEnum*& variable = variables[static_cast<int>(error)];
    if (variable == nullptr)
    {
        variable = new tDevVarEnum(cBankErrorNames[static_cast<int>(error)], 3, levels);
    }
    return *variable;
}

// A failed bank operation becomes a log line at its variable's level; a bank file that will
// not load is outside data, so even "Assert" logs an error rather than ending the program.
void fReport(eBankError error, const char* what, const tFilePathPtr& path, s32 result)
{
    // Level 0 is silent, 1 prints without a prefix, 2 prints "Warning: " and 3 prints "Error: ".
    const u32 level = fErrorVariable(error);
    if (level == 0)
    {
        return;
    }
    const char* prefix = level >= 3 ? "Error: " : level == 2 ? "Warning: " : "";
    fLogPrint(LOG_GROUP_AUDIO, "%s%s of sound bank \"%s\" failed (result %d)\n", prefix, what, path.fCStr(),
              result);
}
} // namespace

// Blocks until the engine has answered. The manager calls it with its lock held, so other bank
// requests and completions wait meanwhile.
void tSoundBank::fLoad()
{
    u32 bankId = 0;
    const s32 result = Platform::Sound::fLoadBank(StringUtil::fUtf8ToWide(mPath.fView()), bankId);
    if (result != Platform::Sound::cSuccess)
    {
        fReport(eBankError::cLoadBank, "Load", mPath, result);
        bankId = 0;
    }
    mBankId = bankId;
}

void tSoundBank::fLoadAsync()
{
    // Runs under the manager's lock, which the completion takes before it touches the id.
    u32 bankId = 0;
    const s32 result =
        Platform::Sound::fLoadBank(StringUtil::fUtf8ToWide(mPath.fView()), &fOnLoaded, this, bankId);
    if (result != Platform::Sound::cSuccess)
    {
        // No completion will come: the bank is done with, without an id.
        fReport(eBankError::cLoadBankAsync, "Load", mPath, result);
        bankId = 0;
    }
    mBankId = bankId;
}

// Only starts the unload; the bank must stay in a list until the completion arrives, because the
// engine keeps a raw pointer to it.
void tSoundBank::fUnload()
{
    if (mBankId == 0)
    {
        return;
    }
    const s32 result = Platform::Sound::fUnloadBank(mBankId, &fOnUnloaded, this);
    if (result != Platform::Sound::cSuccess)
    {
        fReport(eBankError::cUnloadBankAsync, "Unload", mPath, result);
        // A refused unload gets no completion. The zero id tells `fUnloadAll` to move the bank on
        // itself.
        mBankId = 0;
    }
}

void tSoundBank::fOnLoaded(u32, s32 result, void* cookie)
{
    tSoundBankManager::fInstance().fOnBankLoaded(static_cast<tSoundBank*>(cookie), result);
}

void tSoundBank::fOnUnloaded(u32, s32 result, void* cookie)
{
    tSoundBankManager::fInstance().fOnBankUnloaded(static_cast<tSoundBank*>(cookie), result);
}

// Success changes nothing here: `fLoadAsync` has already stored the id.
void tSoundBank::fOnLoadCompleted(s32 result)
{
    if (result != Platform::Sound::cSuccess)
    {
        fReport(eBankError::cLoadBankAsyncComplete, "Load", mPath, result);
        mBankId = 0;
    }
}

// The id is left alone, since a bank taken back by `fLoadBankAsync` may already carry the id of
// its new load.
void tSoundBank::fOnUnloadCompleted(s32 result)
{
    if (result != Platform::Sound::cSuccess)
    {
        fReport(eBankError::cUnloadBankAsyncComplete, "Unload", mPath, result);
    }
}

tSoundBankManager& tSoundBankManager::fInstance()
{
    static tSoundBankManager instance;
    return instance;
}

tSoundBank* tSoundBankManager::fFind(const tBankList& list, const tFilePathPtr& path) noexcept
{
    for (const tSoundBankPtr& bank : list)
    {
        if (bank->fPath() == path)
        {
            return bank.fGetRawPtr();
        }
    }
    return nullptr;
}

// Pushes before erasing so that the count cannot reach zero in between. A bank that is not in
// `from` is left where it is, which the completions rely on when a bank has changed lists
// meanwhile.
void tSoundBankManager::fMove(tBankList& from, tBankList& to, tSoundBank* bank)
{
    for (u32 i = 0; i < from.fCount(); ++i)
    {
        if (from[i].fGetRawPtr() == bank)
        {
            to.fPushBack(from[i]);
            from.fErase(i);
            return;
        }
    }
}

tSoundBankPtr tSoundBankManager::fLoadBank(const tFilePathPtr& path)
{
    if (tAudioSystem::fIsDisabled() || path.fEmpty())
    {
        return {};
    }
    const std::lock_guard<std::mutex> guard(mLock);
    if (tSoundBank* found = fFind(mLoaded, path))
    {
        return found;
    }
    tSoundBankPtr bank(new tSoundBank(path));
    // Listed even if the load then fails: later requests for the path get the same bank with id 0,
    // without another attempt, until `fUnloadAll` drops it.
    mLoaded.fPushBack(bank);
    bank->fLoad();
    return bank;
}

tSoundBankPtr tSoundBankManager::fLoadMappedBank(const tStringPtr& name)
{
    // The lookup runs before the manager's lock is taken. A name without a file gives an empty
    // path, which `fLoadBank` turns into null.
    return fLoadBank(tSoundBankMapping::fInstance().fFindPath(name));
}

tSoundBankPtr tSoundBankManager::fLoadMappedBankAsync(const tStringPtr& name)
{
    return fLoadBankAsync(tSoundBankMapping::fInstance().fFindPath(name));
}

tSoundBankPtr tSoundBankManager::fLoadBankAsync(const tFilePathPtr& path)
{
    if (tAudioSystem::fIsDisabled() || path.fEmpty())
    {
        return {};
    }
    const std::lock_guard<std::mutex> guard(mLock);
    if (tSoundBank* found = fFind(mLoaded, path))
    {
        return found;
    }
    if (tSoundBank* found = fFind(mLoading, path))
    {
        return found;
    }
    tSoundBankPtr bank;
    // A bank whose unload is still pending is reused. When that unload completes, the bank is no
    // longer in the unloading list, so the completion's move does nothing and the bank stays with
    // its new load.
    if (tSoundBank* found = fFind(mUnloading, path))
    {
        bank = found;
        fMove(mUnloading, mLoading, found);
    }
    else
    {
        bank = new tSoundBank(path);
        mLoading.fPushBack(bank);
    }
    // The completion may arrive before this returns; it waits for the lock.
    bank->fLoadAsync();
    if (bank->fBankId() == 0)
    {
        // The load was refused outright: no completion will move it.
        fMove(mLoading, mLoaded, bank.fGetRawPtr());
    }
    return bank;
}

// Starts unloads without waiting for them. Banks whose unload completes later are released by the
// next call, so a full clean-up takes a call, a wait and a second call.
void tSoundBankManager::fUnloadAll()
{
    tBankList released;
    {
        const std::lock_guard<std::mutex> guard(mLock);
        // Runs from the end so that erasing entry i does not shift the entries still to be
        // visited.
        for (u32 i = mLoaded.fCount(); i-- > 0;)
        {
            tSoundBank* bank = mLoaded[i].fGetRawPtr();
            // A count of 1 is the list's own reference. No one can obtain another through the
            // manager while the lock is held.
            if (bank->fRefCount() != 1)
            {
                continue;
            }
            if (bank->fBankId() == 0)
            {
                // Never loaded: nothing to unload.
                mUnloaded.fPushBack(mLoaded[i]);
            }
            else
            {
                // Listed before the unload starts, so the bank has an owner throughout. The
                // completion must come from another thread: the mutex is not recursive and is held
                // here.
                mUnloading.fPushBack(mLoaded[i]);
                bank->fUnload();
                if (bank->fBankId() == 0)
                {
                    fMove(mUnloading, mUnloaded, bank);
                }
            }
            mLoaded.fErase(i);
        }
        // The banks are destroyed outside the lock.
        for (tSoundBankPtr& bank : mUnloaded)
        {
            released.fPushBack(bank);
        }
        mUnloaded.fSetCount(0);
    }
}

void tSoundBankManager::fForgetAll()
{
    tBankList released;
    {
        const std::lock_guard<std::mutex> guard(mLock);
        for (tBankList* list : {&mLoaded, &mLoading, &mUnloading, &mUnloaded})
        {
            for (tSoundBankPtr& bank : *list)
            {
                // Callers' own references stay valid, but the manager no longer finds those banks
                // and a new request for the path makes a new one.
                released.fPushBack(bank);
            }
            list->fSetCount(0);
        }
    }
}

// Counts running loads only; pending unloads do not make the manager busy.
bool tSoundBankManager::fIsBusy()
{
    const std::lock_guard<std::mutex> guard(mLock);
    return mLoading.fCount() != 0;
}

void tSoundBankManager::fOnBankLoaded(tSoundBank* bank, s32 result)
{
    const std::lock_guard<std::mutex> guard(mLock);
    // The id is settled before the move, so a bank found in the loaded list has its final id, or 0
    // after a failure.
    bank->fOnLoadCompleted(result);
    fMove(mLoading, mLoaded, bank);
}

void tSoundBankManager::fOnBankUnloaded(tSoundBank* bank, s32 result)
{
    const std::lock_guard<std::mutex> guard(mLock);
    bank->fOnUnloadCompleted(result);
    fMove(mUnloading, mUnloaded, bank);
}

u32 tSoundBankManager::fLoadedCount()
{
    const std::lock_guard<std::mutex> guard(mLock);
    return mLoaded.fCount();
}

u32 tSoundBankManager::fLoadingCount()
{
    const std::lock_guard<std::mutex> guard(mLock);
    return mLoading.fCount();
}

u32 tSoundBankManager::fUnloadingCount()
{
    const std::lock_guard<std::mutex> guard(mLock);
    return mUnloading.fCount();
}

// For example "a.b.c" gives the id of "a.b", and "plain" is used whole. The converted string also
// supplies the terminating null that a view lacks.
u32 fSoundIdFromName(std::u16string_view name)
{
    const std::size_t dot = name.rfind(u'.');
    const std::string narrow =
        StringUtil::fWideToUtf8(dot == std::u16string_view::npos ? name : name.substr(0, dot));
    return Platform::Sound::fGetIdFromString(narrow.c_str());
}
} // namespace Ekr
