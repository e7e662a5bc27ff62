/*
 * Puts a small state machine between the game and the core's main half. Facade calls reach that
 * half through Guarded, which turns them away unless the state is RUNNING. Startup and Shutdown
 * set a transitional state, let go of the lock while the main half works, then record the outcome.
 */
#include "nimbral/core/Core.hpp"

#include "nimbral/base/LibraryNames.hpp"
#include "nimbral/core/LoggerActor.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral
{
EResult CoreHolder::Startup(const CoreSettings& settings) noexcept
{
    mLock.Lock();
    if (mState != STOPPED)
    {
        mLock.Unlock();
        return EResult::Failed;
    }
    mState = STARTING;
    mLock.Unlock();
    // Start may switch useLocks on in the settings it is given, so it gets a copy and the caller's
    // settings stay as they were.
    CoreSettings copy = settings;
    const EResult result = mMain.Start(copy);
    mLock.Lock();
    mState = result.GetCode() >= 1 ? RUNNING : FAILED;
    mLock.Unlock();
    return result;
}

EResult CoreHolder::Shutdown() noexcept
{
    mLock.Lock();
    if (mState == STOPPED)
    {
        mLock.Unlock();
        return EResult::Ok;
    }
    // A handler run from Update sees a count of 1 here, so its Shutdown is refused. Stopping would
    // tear down the dispatcher that is still running that handler.
    if (mState != RUNNING || mCallsInProgress != 0)
    {
        mLock.Unlock();
        return EResult::Failed;
    }
    mState = STOPPING;
    mLock.Unlock();
    const EResult result = mMain.Stop();
    mLock.Lock();
    // Product steps in flight refuse the stop: the core keeps running and the caller retries.
    if (result.GetCode() >= 1)
        mState = STOPPED;
    else
        mState = mMain.GetInitState() == Actor::STARTED ? RUNNING : FAILED;
    mLock.Unlock();
    return result;
}

EResult CoreHolder::Invoke(Event* event, S32 target) noexcept
{
    return Guarded([&](CoreImplMain& main) { return main.Invoke(event, target); });
}

S32 CoreHolder::GetCoreHandlerRefId() noexcept
{
    Vorn::ScopedLock lock(&mLock);
    return mState == RUNNING ? mMain.GetHandlerRefId() : HandlerRefId::NONE;
}

S32 CoreHolder::GetLoggerHandlerRefId() noexcept
{
    Vorn::ScopedLock lock(&mLock);
    return mState == RUNNING ? mMain.GetLoggerHandlerRefId() : HandlerRefId::NONE;
}

CoreHolder::State CoreHolder::GetState() noexcept
{
    Vorn::ScopedLock lock(&mLock);
    return mState;
}

Core::~Core()
{
    DeleteObject(mHolder);
}

EResult Core::Update() noexcept
{
    return mHolder->Guarded([](CoreImplMain& main) { return main.Update(3); });
}

EResult Core::NetworkUpdate(U32 flags) noexcept
{
    return mHolder->Guarded([flags](CoreImplMain& main) { return main.UpdateNetwork(flags); });
}

EResult Core::AddHandler(Handler* handler, const char* file, S32 line) noexcept
{
    return mHolder->Guarded([&](CoreImplMain& main) { return main.AddHandler(handler, file, line); });
}

EResult Core::RemoveHandler(Handler* handler) noexcept
{
    return mHolder->Guarded([&](CoreImplMain& main) { return main.RemoveHandler(handler); });
}

Handler* Core::FindHandler(S32 id) noexcept
{
    // Guarded hands back only an EResult, so the pointer leaves through this local. It stays null
    // when the call is refused, because the lambda never runs.
    Handler* found = nullptr;
    mHolder->Guarded(
        [&](CoreImplMain& main)
        {
            found = main.FindHandler(id);
            return EResult(EResult::Ok);
        });
    return found;
}

bool Core::IsStarted() noexcept
{
    return mHolder->GetMain().GetInitState() == Actor::STARTED;
}

EResult Core::SetGlobalLogLevel(S32 level, S32 replyTo, U64 cookie) noexcept
{
    if (level > LOG_TRACE)
        return EResult::Failed;
    log::inEvent::GlobalLogLevel event(level);
    event.SetReplyTo(replyTo);
    event.SetCookie(cookie);
    return mHolder->Invoke(&event, mHolder->GetLoggerHandlerRefId());
}

EResult Core::SetModuleLogLevel(const NameId& channel, S32 level, const U8* key, U32 keyLength, S32 replyTo,
                                U64 cookie) noexcept
{
    if (level > LOG_TRACE)
        return EResult::Failed;
    log::inEvent::ModuleLogLevel event(channel, level, key, keyLength);
    event.SetReplyTo(replyTo);
    event.SetCookie(cookie);
    return mHolder->Invoke(&event, mHolder->GetLoggerHandlerRefId());
}

// The object is deleted whatever Shutdown answers, so this must not be called from inside a
// handler that the core is running.
void Core::Destroy() noexcept
{
    mHolder->Shutdown();
    DeleteObject(this);
}

void Core::AddRef() noexcept
{
    Vorn::ScopedLock lock(&mRefLock);
    ++mRefCount;
}

void Core::Release() noexcept
{
    mRefLock.Lock();
    // Only the call that takes the count from 1 to 0 sees true. A new core starts at 1: AddRef
    // makes 2, one Release gives 1, the next gives 0 and destroys.
    const bool last = mRefCount > 0 && --mRefCount == 0;
    // Unlocked before Destroy, which deletes the object that holds this lock.
    mRefLock.Unlock();
    if (last)
        Destroy();
}

Core* CreateCore(const InterfaceVersion& version) noexcept
{
    // Only major and minor are compared, so 1.6 passes with any configuration or options and 1.7
    // gets null.
    if (version.major != 1 || version.minor != 6)
        return nullptr;
    // The library's names and log channels, in their fixed order, before anything names them.
    RegisterLibraryNames();
    LogChannel(LOG_ERESULT);
    Core* core = NewObject<Core>();
    if (!core)
        return nullptr;
    core->mHolder = NewObject<CoreHolder>();
    if (!core->mHolder)
    {
        DeleteObject(core);
        return nullptr;
    }
    return core;
}
} // namespace nimbral
