#include "nimbral/net/SocketScheduler.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

#include <algorithm>

namespace nimbral
{
SocketScheduler::~SocketScheduler() = default;

template <class Build>
void SocketScheduler::Log(S32 level, Build build) const noexcept
{
    WriteLogLine(mOwner, LogChannel(LOG_SOCKET), level, build);
}

EResult SocketScheduler::AddSocket(Socket* socket, SocketListener* listener) noexcept
{
    const int handle = socket ? socket->GetHandle() : -1;
    Log(LOG_TRACE, [&](Vorn::String& line)
        { line << "SocketScheduler::AddSocket SocketDescriptor(" << handle << ")."; });
    if (!socket || !listener || !mRegistrations.Insert(handle, Registration{socket, listener}).second)
    {
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "SocketScheduler::AddSocket, SocketDescriptor(" << handle << ") already present."; });
    }
    return EResult::Ok;
}

EResult SocketScheduler::RemoveSocket(Socket* socket) noexcept
{
    const int handle = socket ? socket->GetHandle() : -1;
    Log(LOG_TRACE, [&](Vorn::String& line)
        { line << "SocketScheduler::RemoveSocket SocketDescriptor(" << handle << ")."; });
    auto found = mRegistrations.Find(handle);
    if (found == mRegistrations.End())
    {
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "SocketScheduler::RemoveSocket, Can't find SocketDescriptor(" << handle << ")."; });
        return EResult::Ok;
    }
    mRegistrations.Erase(found);
    return EResult::Ok;
}

EResult SocketScheduler::OnShutdown() noexcept
{
    mRegistrations.Clear();
    return EResult::Ok;
}

EResult SocketScheduler::OnUpdate(U32) noexcept
{
    Log(LOG_TRACE,
        [&](Vorn::String& line) { line << "SocketScheduler::OnUpdate(" << mWaitMilliseconds << ")."; });
    // Every registered socket is watched, however many there are and whatever their handles, and
    // the wake-up event after them; a socket whose owner reads it only later is left out until then.
    mWorkspace.Clear();
    // A socket holding datagrams of its own (a run it read at once) is readable without a wait.
    bool held = false;
    bool told = false;
    U32 readDelay = 0;
    for (const auto& registration : mRegistrations)
    {
        told |= registration.second.listener->TakesReadiness();
        const U32 delay = registration.second.listener->GetReadDelayMs();
        if (delay > 0)
        {
            readDelay = readDelay == 0 ? delay : std::min(readDelay, delay);
            continue;
        }
        mWorkspace.Add(registration.first);
        held |= registration.second.socket->HoldsDatagrams();
    }
    const size_t sockets = mWorkspace.Count();
    const bool wakes = mWakeUp && mWakeUp->IsOpen();
    if (wakes)
        mWorkspace.Add(mWakeUp->GetHandle());
    // Without a wait there is nothing to end, and nobody to tell about sockets only watched for it.
    if (mWaitMilliseconds == 0 && (mWorkspace.IsEmpty() || !told))
        return EResult::Ok;
    ++mWaitCount;
    U32 longest = mWaitMilliseconds;
    if (readDelay > 0)
        longest = std::min(longest, readDelay);
    int wait = held ? 0 : int(longest);
    if (wakes && !mWakeUp->BeginWait())
        wait = 0;
    const int count = mWorkspace.Wait(wait);
    if (wakes)
    {
        mWakeUp->EndWait();
        if (count > 0 && mWorkspace.IsReadable(mWorkspace.Count() - 1))
            mWakeUp->Drain();
    }
    if (count <= 0 && !held)
        return EResult::Ok; // time-out, or a failure that the next pass retries

    // The listeners are told from a copy: a callback may add or remove registrations.
    mReady.clear();
    for (size_t i = 0; i < sockets; ++i)
    {
        const auto found = mRegistrations.Find(mWorkspace.Descriptor(i));
        const bool exception = count > 0 && mWorkspace.IsExceptional(i);
        const bool read = (count > 0 && mWorkspace.IsReadable(i)) || found->second.socket->HoldsDatagrams();
        if (read || exception)
            mReady.push_back(Ready{mWorkspace.Descriptor(i), read, exception});
    }
    for (const Ready& ready : mReady)
    {
        if (ready.exception)
            Notify(ready, true);
    }
    for (const Ready& ready : mReady)
    {
        if (ready.read)
            Notify(ready, false);
    }
    return EResult::Ok;
}

void SocketScheduler::Notify(const Ready& ready, bool exception) noexcept
{
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "SocketScheduler::OnUpdate, " << (exception ? "exception" : "read")
                 << " for SocketDescriptor(" << ready.handle << ").";
        });
    auto found = mRegistrations.Find(ready.handle);
    if (found == mRegistrations.End())
        return;
    const Registration registration = found->second;
    if (exception)
        registration.listener->OnException(*registration.socket);
    else
        registration.listener->OnRead(*registration.socket);
}

EResult WakeUpEvent::Open() noexcept
{
    int error = 0;
    return mEvent.Open(error) ? EResult(EResult::Ok) : EResult(EResult::OpenFailure);
}

EResult WakeUpEvent::Close() noexcept
{
    mEvent.Close();
    return EResult::Ok;
}

EResult WakeUpEvent::Wake() noexcept
{
    mRequested.store(true, std::memory_order_seq_cst);
    // One signal per wait: later wakes of the same wait find it signalled.
    if (mWaiting.load(std::memory_order_seq_cst) && !mSignalled.exchange(true, std::memory_order_acq_rel))
    {
        mSignals.fetch_add(1, std::memory_order_relaxed);
        mEvent.Signal();
    }
    return EResult::Ok;
}

bool WakeUpEvent::BeginWait() noexcept
{
    // The wait's one signal is armed here, not when the last wait ended: a wake that saw the last
    // wait before it ended still finds that wait signalled, and does not signal twice.
    mSignalled.store(false, std::memory_order_seq_cst);
    mWaiting.store(true, std::memory_order_seq_cst);
    if (!mRequested.exchange(false, std::memory_order_seq_cst))
        return true;
    // Asked to wake before the wait began: the work it came for is served without waiting.
    mWaiting.store(false, std::memory_order_seq_cst);
    return false;
}

void WakeUpEvent::EndWait() noexcept
{
    // A signal still on its way leaves the event readable: the next wait ends at once and
    // drains it.
    mWaiting.store(false, std::memory_order_seq_cst);
}
} // namespace nimbral
