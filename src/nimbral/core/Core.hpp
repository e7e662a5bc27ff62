#pragma once

// The game's entry to the networking library, the interface version it checks, and the holder that
// serialises the facade's calls against start-up and shutdown. The facade owns the core's main half
// (and through it everything else); its calls come from the game's thread, and the holder's lock is
// never held across a call into the core, so handlers run from Update may call the facade again.

#include "nimbral/core/CoreImplMain.hpp"
#include "vorn/threads/CriticalSection.hpp"

namespace nimbral
{
// The interface version the caller was built against; the core answers only 1.6.
struct InterfaceVersion
{
    U32 configuration = 0; // bits 0-2 build value, bit 3 build flag
    U32 major = 1;
    U32 minor = 6;
    U32 options = 0; // bit 0 a flag; the core reads only the first three words
};

// Serialises the facade's calls against start-up and shutdown. Its lock guards only the state and
// the count of calls in progress and is never held during a call into the core, so handlers run
// from Update may call the facade again.
class CoreHolder
{
public:
    enum State : S32
    {
        STOPPED = 0,
        STARTING = 1,
        RUNNING = 2,
        STOPPING = 3,
        FAILED = 4,
    };

    CoreHolder() noexcept = default;
    CoreHolder(const CoreHolder&) = delete;
    CoreHolder& operator=(const CoreHolder&) = delete;

    EResult Startup(const CoreSettings& settings) noexcept;
    // Failed while a facade call is in progress (from inside a handler, say); the caller retries.
    EResult Shutdown() noexcept;
    // Runs the call on the main half when the core is running, else answers Failed.
    template <class Call>
    EResult Guarded(Call call) noexcept;
    EResult Invoke(Event* event, S32 target) noexcept;
    // The ids products and the logging view post to; -1 unless running.
    S32 GetCoreHandlerRefId() noexcept;
    S32 GetLoggerHandlerRefId() noexcept;
    State GetState() noexcept;
    CoreImplMain& GetMain() noexcept { return mMain; }

private:
    CoreImplMain mMain;
    State mState = STOPPED;
    Vorn::CriticalSection mLock;
    S32 mCallsInProgress = 0;
};

template <class Call>
EResult CoreHolder::Guarded(Call call) noexcept
{
    mLock.Lock();
    if (mState != RUNNING)
    {
        mLock.Unlock();
        return EResult::Failed;
    }
    ++mCallsInProgress;
    mLock.Unlock();
    const EResult result = call(mMain);
    mLock.Lock();
    --mCallsInProgress;
    mLock.Unlock();
    return result;
}

// The game's entry to the networking library: created with CreateCore, started with the settings,
// updated once per frame, shut down and destroyed. Calls come from the game's thread.
class Core
{
public:
    EResult Startup(const CoreSettings& settings) noexcept { return mHolder->Startup(settings); }
    EResult Shutdown() noexcept { return mHolder->Shutdown(); }
    EResult Update() noexcept;
    // Drives the network half when the core runs without its thread.
    EResult NetworkUpdate(U32 flags) noexcept;
    EResult AddHandler(Handler* handler, const char* file, S32 line) noexcept;
    EResult RemoveHandler(Handler* handler) noexcept;
    // The handler registered under the id; null once it was removed (its slot's next user has
    // another id), and while the core is not running.
    Handler* FindHandler(S32 id) noexcept;
    bool IsStarted() noexcept;
    CoreHolder& GetHolder() noexcept { return *mHolder; }

    // Level changes reach the loggers of both threads; a level above 4 is refused at once.
    EResult SetGlobalLogLevel(S32 level, S32 replyTo = -1, U64 cookie = 0) noexcept;
    EResult SetModuleLogLevel(const NameId& channel, S32 level, const U8* key = nullptr, U32 keyLength = 0,
                              S32 replyTo = -1, U64 cookie = 0) noexcept;

    // A running core is shut down first.
    void Destroy() noexcept;
    void AddRef() noexcept;
    // The last release destroys the core.
    void Release() noexcept;

    // Made by CreateCore and ended by Destroy or the last Release.
    Core() noexcept = default;
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

private:
    friend Core* CreateCore(const InterfaceVersion& version) noexcept;

    CoreHolder* mHolder = nullptr;
    S32 mRefCount = 1;
    Vorn::CriticalSection mRefLock;
};

// Null unless the version is 1.6.
Core* CreateCore(const InterfaceVersion& version = InterfaceVersion()) noexcept;
} // namespace nimbral
