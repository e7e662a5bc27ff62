#include "nimbral/net/SocketScheduler.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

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
    // Every registered socket is watched, however many there are and whatever their handles.
    mWorkspace.Clear();
    for (const auto& registration : mRegistrations)
        mWorkspace.Add(registration.first);
    if (mWorkspace.IsEmpty() && mWaitMilliseconds == 0)
        return EResult::Ok;
    ++mWaitCount;
    const int count = mWorkspace.Wait(int(mWaitMilliseconds));
    if (count <= 0)
        return EResult::Ok; // time-out, or a failure that the next pass retries

    // The listeners are told from a copy: a callback may add or remove registrations.
    mReady.clear();
    for (size_t i = 0; i < mWorkspace.Count(); ++i)
    {
        const bool exception = mWorkspace.IsExceptional(i);
        const bool read = mWorkspace.IsReadable(i);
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

EResult WakeUpSocket::Open(bool detachStatistics, U16 port) noexcept
{
    if (!mSocket.Open(detachStatistics))
        return EResult::OpenFailure;
    if (!mSocket.SetBlocking(false))
        return EResult::SetBlockingFailure;
    // Its own datagrams come from 127.0.0.1, which sockets filter by default.
    mSocket.EnableLoopbackFilter(false);
    if (!mSocket.Bind(IpAddress("127.0.0.1", port)))
        return EResult::BindFailure;
    return EResult::Ok;
}

EResult WakeUpSocket::Close() noexcept
{
    mSocket.Close();
    return EResult::Ok;
}

EResult WakeUpSocket::Wake() noexcept
{
    const IpAddress self = mSocket.GetIpAddress();
    const U8 byte = 1;
    mSocket.SendTo(self, &byte, 1);
    return EResult::Ok;
}

EResult WakeUpSocket::OnRead(Socket& socket) noexcept
{
    U8 buffer[DRAIN_BUFFER];
    S32 received = 0;
    do
    {
        IpAddress source;
        received = socket.ReceiveFrom(source, buffer, DRAIN_BUFFER);
    } while (received == DRAIN_BUFFER);
    return EResult::Ok;
}
} // namespace nimbral
