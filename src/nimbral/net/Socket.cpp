/*
 * Drives one system socket, TCP or UDP, and adds batched sending and the splitting of joined
 * receives. Open makes the handle that Bind, Listen, Connect and the transfers use, and Close
 * gives it back. Platform failures are mostly stored through StoreError and logged from
 * mLastError, and some of them close the socket. While a batch is open, SendTo collects datagrams
 * in mBatch until FlushSendBatch or a datagram that does not fit sends them. Once
 * EnableReceiveOffload succeeds, reads are served from mRun, one datagram per call.
 * InterceptedSocket lets an interceptor redirect, swallow or replace that traffic.
 */
#include "nimbral/net/Socket.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/net/TrafficStats.hpp"
#include "nimbral/platform/SocketAddress.hpp"
#include "nimbral/platform/Sockets.hpp"

#include <cerrno>
#include <cstring>

namespace nimbral
{
namespace
{
const char* YesNo(bool value) noexcept
{
    return value ? "TRUE" : "FALSE";
}

// EINPROGRESS is what a non-blocking connect answers, the other two mean no data or no room yet;
// one test therefore serves Connect and both receive paths.
bool IsWouldBlock(int error) noexcept
{
    return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS;
}
} // namespace

// Turns a system error into the number that is logged and shown to peers, for example ECONNREFUSED
// into 10061. Zero stays zero, so "no error" survives the mapping.
S32 MapSocketError(int error) noexcept
{
    // Peers and log readers know the Winsock numbers; the system's numbers map onto them.
    switch (error)
    {
        case 0:
            return 0;
        case EPERM:
            return SOCKET_ERROR_NOT_PERMITTED;
        case EINTR:
            return 10004;
        case EACCES:
            return 10013;
        case EFAULT:
            return 10014;
        case EINVAL:
            return SOCKET_ERROR_INVALID_ARGUMENT;
        case EMFILE:
            return 10024;
        // EAGAIN has no label of its own: where it equals EWOULDBLOCK, a second label with the
        // same value would not compile.
        case EWOULDBLOCK:
        case EINPROGRESS:
            return SOCKET_ERROR_WOULD_BLOCK;
        case EALREADY:
            return 10037;
        case EBADF:
        case ENOTSOCK:
            return 10038;
        case EDESTADDRREQ:
            return 10039;
        case EMSGSIZE:
            return 10040;
        case EPROTOTYPE:
            return 10041;
        case ENOPROTOOPT:
            return 10042;
        case EPROTONOSUPPORT:
            return 10043;
        case EOPNOTSUPP:
            return 10045;
        case EAFNOSUPPORT:
            return 10047;
        case EADDRINUSE:
            return 10048;
        case EADDRNOTAVAIL:
            return 10049;
        case ENETDOWN:
            return 10050;
        case ENETUNREACH:
            return 10051;
        case ECONNABORTED:
            return 10053;
        case ECONNRESET:
            return SOCKET_ERROR_CONNECTION_RESET;
        case ENOBUFS:
            return 10055;
        case EISCONN:
            return 10056;
        case ENOTCONN:
            return 10057;
        case ESHUTDOWN:
            return 10058;
        case ETIMEDOUT:
            return 10060;
        case ECONNREFUSED:
            return 10061;
        case EHOSTUNREACH:
            return 10065;
        // An error without a counterpart above passes through unchanged, so a result can also be a
        // plain system number.
        default:
            return error;
    }
}

Socket::Socket(LogContext* owner, S32 protocol) noexcept : mProtocol(protocol), mOwner(owner) {}

Socket::~Socket()
{
    // Closing comes before the buffers are freed, because Close still sends the datagrams that
    // wait in mBatch.buffer.
    Socket::Close();
    FreeBytes(mBatch.buffer);
    FreeBytes(mRun.buffer);
}

// A socket without an owner logs nothing.
bool Socket::Logs(S32 level) const noexcept
{
    return mOwner && Logger::IsEnabled(mOwner, LogChannel(LOG_SOCKET), level);
}

// Runs build only when the level is enabled and a line could be had. The callbacks must therefore
// do nothing but write text: any other effect would depend on the log settings.
template <class Build>
void Socket::Log(S32 level, Build build) const noexcept
{
    if (!Logs(level))
        return;
    LogLine line(mOwner);
    if (!line)
        return;
    build(*line);
    line.Write(LogChannel(LOG_SOCKET), level);
}

// Makes the object only; the system handle comes later from Open, or from Accept for an incoming
// connection. The interceptor decides the class, flags go into the log line and nowhere else, and
// the result is null when the object cannot be made. The caller ends it with DestroySocket.
Socket* Socket::CreateSocket(LogContext* owner, S32 protocol, U32 flags,
                             SocketInterceptor* interceptor) noexcept
{
    Socket* socket = interceptor ? NewObject<InterceptedSocket>(owner, protocol, interceptor)
                                 : NewObject<Socket>(owner, protocol);
    if (socket)
        socket->Log(LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        line << "Socket::CreateSocket()"
                             << "(Protocol " << protocol << ")"
                             << "(Flag " << flags << ")"
                             << "(Interceptor " << YesNo(interceptor != nullptr) << ")";
                    });
    return socket;
}

void Socket::DestroySocket(Socket* socket) noexcept
{
    DeleteObject(socket);
}

// Creates the handle, makes it non-blocking and then raises both buffers to their wanted sizes.
// When any of these steps fails the answer is false and no handle is left open.
bool Socket::Open(bool detachStatistics) noexcept
{
    const bool tcp = mProtocol == TCP;
    int error = 0;
    const int handle =
        platform::OpenSocket(tcp ? platform::SocketProtocol::TCP : platform::SocketProtocol::UDP, error);
    Log(LOG_INFO, [&](Vorn::String& line)
        { line << "Socket::Open() IpAddress( " << mLocalAddress.ToString() << (tcp ? ",tcp)" : ",udp)"); });
    if (handle < 0)
    {
        StoreError(error);
        Log(LOG_ERROR, [&](Vorn::String& line) { line << "Socket::Open(): socket() error " << mLastError; });
        return false;
    }
    mHandle = handle;
    // A failure here has already closed the socket; the handle check at the top of the loop below
    // notices that and leaves.
    const bool nonBlocking = SetBlocking(false);
    // Clearing the pointer turns off counting and timing for this socket, since each use of mStats
    // tests it first.
    if (detachStatistics && nonBlocking)
        mStats = nullptr;

    struct Buffer
    {
        bool receive;
        S32 wanted;
        const char* getError;
        const char* setError;
        const char* change;
    };
    // The sizes are counted in datagrams: with a maximum datagram of 1500 bytes the receive buffer
    // wants 128 * 1500 = 192000 bytes and the send buffer 32 * 1500 = 48000.
    const Buffer buffers[] = {
        {true, 128 * mMaxDatagramSize, "Socket::Open(): getsockopt() SO_RCVBUF error ",
         "Socket::Open(): setsockopt() SO_RCVBUF error ", "Set receive buffer size from "},
        {false, 32 * mMaxDatagramSize, "Socket::Open(): getsockopt() SO_SNDBUF error ",
         "Socket::Open(): setsockopt() SO_SNDBUF error ", "Set send buffer size from "},
    };
    for (const Buffer& buffer : buffers)
    {
        if (mHandle < 0)
            return false;
        int size = 0;
        const char* failure = nullptr;
        // A buffer is only ever raised; one that already has the wanted size or more stays as the
        // system made it.
        if (!platform::GetSocketBufferSize(mHandle, buffer.receive, size, error))
            failure = buffer.getError;
        else if (size < buffer.wanted)
        {
            Log(LOG_INFO,
                [&](Vorn::String& line) {
                    line << "Socket::Open()" << buffer.change << S32(size) << " bytes to " << buffer.wanted
                         << " bytes.";
                });
            if (!platform::SetSocketBufferSize(mHandle, buffer.receive, buffer.wanted, error))
                failure = buffer.setError;
        }
        if (failure)
        {
            StoreError(error);
            Log(LOG_ERROR, [&](Vorn::String& line) { line << failure << mLastError; });
            Close();
            return false;
        }
    }
    return nonBlocking;
}

// Can be called again at any time: without a handle it answers true and changes nothing. False
// means that the system reported an error, but the handle counts as gone then too.
bool Socket::Close() noexcept
{
    // Logged first, while mLocalAddress still names the bound address.
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::Close()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")";
        });
    if (mHandle < 0)
        return true;
    // Waiting datagrams need the handle, so they leave before it is closed. Their outcome is
    // dropped here; a caller that wants it calls FlushSendBatch itself first.
    FlushSendBatch();
    // Received datagrams that were not yet handed out are discarded, so none of them can turn up
    // after the socket is opened again.
    mRun.at = mRun.end = 0;
    mLocalAddress = IpAddress();
    if (mStats)
        mStats->Close();
    int error = 0;
    const bool closed = platform::CloseSocket(mHandle, error);
    // Cleared even when closing failed, since the system may reuse the number and a second close
    // could hit a foreign handle.
    mHandle = -1;
    if (closed)
        return true;
    StoreError(error);
    Log(LOG_ERROR, [&](Vorn::String& line) { line << "Socket::Close(): socket() error " << mLastError; });
    return false;
}

// Binds and then records the address the system really gave. Either failure closes the socket, so
// a caller has to Open it again before another try.
bool Socket::Bind(const IpAddress& address) noexcept
{
    int error = 0;
    if (!platform::BindSocket(mHandle, address.GetSockAddr(), address.GetSockAddrLength(), error))
    {
        StoreError(error);
        Log(LOG_ERROR,
            [&](Vorn::String& line) {
                line << "Socket::Bind(): bind() error " << mLastError << " binding to " << address.ToString();
            });
        Close();
        return false;
    }
    // Asked back from the system because port 0 lets it choose: only this shows the port that was
    // assigned. The alignment allows the bytes to be read as a sockaddr.
    alignas(8) U8 assigned[platform::SOCKET_ADDRESS_ROOM] = {};
    if (!platform::GetSocketName(mHandle, assigned, platform::SocketAddressLength(false), error))
    {
        StoreError(error);
        Log(LOG_ERROR,
            [&](Vorn::String& line) { line << "Socket::Bind(): getsockname() error " << mLastError; });
        Close();
        return false;
    }
    mLocalAddress.FromSockAddr(reinterpret_cast<const sockaddr*>(assigned));
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::Bind()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")";
        });
    return true;
}

// Waits until one of the requested conditions holds; a null pointer leaves that condition out. A
// timeout is a success that sets mLastError to 0, so the caller has to look at the flags and not
// only at the result.
bool Socket::Select(bool* readable, bool* writable, bool* exception, S32 timeoutMilliseconds) noexcept
{
    int error = 0;
    int result = -1;
    // Datagrams that ReceiveFromRun left in mRun are no longer in the system's queue, so the
    // system could report nothing to read. With such a rest the wait gets timeout 0, still fills
    // the other flags, and readable is forced to true below.
    const bool waiting = readable && HoldsDatagrams();
    if (!readable && !writable && !exception)
        error = EINVAL; // a wait without any set is refused, as peers' systems do
    else
        result = platform::WaitOnSocket(mHandle, readable, writable, exception,
                                        waiting ? 0 : timeoutMilliseconds, error);
    if (waiting && result >= 0)
    {
        *readable = true;
        return true;
    }
    if (result == 0)
    {
        mLastError = 0;
        return true;
    }
    if (result > 0)
        return true;
    StoreError(error);
    Log(LOG_ERROR, [&](Vorn::String& line) { line << "Socket::Select(): select error " << mLastError; });
    return false;
}

bool Socket::EnableBroadcast(bool enable) noexcept
{
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::EnableBroadcast()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Enable " << YesNo(enable) << ")";
        });
    int error = 0;
    // OptionFailed runs only when the option was refused, and it answers false, so the whole
    // expression is the result of the call. A refusal closes the socket here.
    return platform::SetSocketFlag(mHandle, platform::SocketFlag::BROADCAST, enable, error) ||
           OptionFailed(error, "Socket::EnableBroadcast(): setsockopt() error ", true);
}

bool Socket::SetReuseAddress(bool reuse) noexcept
{
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::SetReuseAddress()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Reuse " << YesNo(reuse) << ")";
        });
    int error = 0;
    // Unlike a refused broadcast or linger option, a refusal here leaves the socket open and
    // usable.
    return platform::SetSocketFlag(mHandle, platform::SocketFlag::REUSE_ADDRESS, reuse, error) ||
           OptionFailed(error, "Socket::SetReuseAddress(): setsockopt() error ", false);
}

bool Socket::SetLingerOption(bool enable, U16 seconds) noexcept
{
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::SetLingerOption()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Enable " << YesNo(enable) << ")"
                 << "(Linger " << seconds << ")";
        });
    int error = 0;
    return platform::SetSocketLinger(mHandle, enable, seconds, error) ||
           OptionFailed(error, "Socket::SetLingerOption(): setsockopt() error ", true);
}

// Shared end of the option setters. It answers false in every case so that they can put it behind
// ||.
bool Socket::OptionFailed(int error, const char* failure, bool closeOnFailure) noexcept
{
    StoreError(error);
    Log(LOG_ERROR, [&](Vorn::String& line) { line << failure << mLastError; });
    if (closeOnFailure)
        Close();
    return false;
}

// mNonBlocking follows the system's mode and changes only after the system accepted it. A failure
// closes the socket, which Open relies on.
bool Socket::SetBlocking(bool blocking) noexcept
{
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::SetBlocking()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Blocking " << YesNo(blocking) << ")";
        });
    int error = 0;
    if (platform::SetSocketBlocking(mHandle, blocking, error))
    {
        mNonBlocking = !blocking;
        return true;
    }
    StoreError(error);
    Log(LOG_ERROR,
        [&](Vorn::String& line) { line << "Socket::SetBlocking(): ioctlsocket() error " << mLastError; });
    Close();
    return false;
}

// A failure is stored and logged, but the socket stays open.
bool Socket::Listen(S32 backlog) noexcept
{
    int error = 0;
    if (platform::ListenSocket(mHandle, backlog, error))
        return true;
    StoreError(error);
    Log(LOG_ERROR, [&](Vorn::String& line) { line << "Socket::Listen(): listen() error " << mLastError; });
    return false;
}

// Stops traffic but keeps the handle, so Close is still needed afterwards.
bool Socket::Shutdown(bool first, bool second) noexcept
{
    if (mStats)
        mStats->Close();
    // With second false the receiving side is shut, whatever first says; second alone shuts the
    // sending side, and both together shut the two.
    const platform::ShutdownDirection direction = !second  ? platform::ShutdownDirection::RECEIVE
                                                  : !first ? platform::ShutdownDirection::SEND
                                                           : platform::ShutdownDirection::BOTH;
    int error = 0;
    const bool shut = platform::ShutdownSocket(mHandle, direction, error);
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::Shutdown(): shutdown()"
                 << "(IpAddress " << mLocalAddress.ToString(false) << ")";
        });
    if (shut)
        return true;
    StoreError(error);
    Log(LOG_ERROR,
        [&](Vorn::String& line) { line << "Socket::Shutdown(): shutdown() error " << mLastError; });
    return false;
}

// Answers only once the connection stands or has failed, even on a non-blocking socket: a connect
// still in progress is waited for in slices of 20 ms.
bool Socket::Connect(const IpAddress& remote) noexcept
{
    int error = 0;
    if (!platform::ConnectSocket(mHandle, remote.GetSockAddr(), remote.GetSockAddrLength(), error))
    {
        if (IsWouldBlock(error))
        {
            for (;;)
            {
                bool writable = false;
                bool exception = false;
                if (!Select(nullptr, &writable, &exception, 20) || exception)
                    return false;
                if (writable)
                    break;
            }
            // A refused or failed connect also shows as writable: its outcome is the pending error.
            int pending = 0;
            // A pending error of 0 means connected, and copying it also clears the EINPROGRESS
            // left from the connect call. Without that the test below would treat a good
            // connection as failed.
            if (platform::GetPendingSocketError(mHandle, pending, error))
                error = pending;
        }
        if (error != 0)
        {
            StoreError(error);
            Log(LOG_ERROR,
                [&](Vorn::String& line)
                {
                    line << "Socket::Connect(): connect() error " << mLastError << " connecting to "
                         << remote.ToString(false);
                });
            Close();
            return false;
        }
    }
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::Connect()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Connect IpAddress " << remote.ToString() << ")";
        });
    return true;
}

// Takes one waiting connection into a new Socket, which the caller owns and ends with
// DestroySocket. remote is written only after the system handed over a connection; null means
// there was none or no object could be made.
Socket* Socket::Accept(IpAddress& remote) noexcept
{
    alignas(8) U8 address[platform::SOCKET_ADDRESS_ROOM] = {};
    // An accepted connection keeps the listener's blocking mode.
    int error = 0;
    const int handle = platform::AcceptSocket(mHandle, address, error);
    if (handle < 0)
    {
        StoreError(error);
        Log(LOG_ERROR,
            [&](Vorn::String& line) { line << "Socket::Accept(): accept() error " << mLastError; });
        return nullptr;
    }
    remote.FromSockAddr(reinterpret_cast<const sockaddr*>(address));
    // Made without an interceptor, so an accepted connection is a plain Socket even when the
    // listener is intercepted.
    Socket* accepted = CreateSocket(mOwner, TCP, 0, nullptr);
    if (!accepted)
    {
        // No object owns the new handle yet, so it would leak if it were not closed here.
        platform::CloseSocket(handle, error);
        return nullptr;
    }
    accepted->mHandle = handle;
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::Accept()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Accept IpAddress " << remote.ToString() << ")";
        });
    return accepted;
}

// Leaves a running timer alone, so a nested start does not restart the measurement, and skips a
// timer that has no clock.
void Socket::StartTimer(bool sending) noexcept
{
    if (!mStats)
        return;
    DurationTimer& timer = sending ? mStats->SendTimer() : mStats->ReceiveTimer();
    if (!timer.IsRunning() && timer.GetClock())
        timer.Start();
}

void Socket::StopTimer(bool sending) noexcept
{
    if (mStats)
        (sending ? mStats->SendTimer() : mStats->ReceiveTimer()).Stop();
}

// Sends to the connected peer; the peer argument appears in the log line only. The result can be
// smaller than size when the system takes just a part, and the caller has to send the rest. A
// negative size is sent as 0 bytes.
S32 Socket::Send(const IpAddress& peer, const void* data, S32 size) noexcept
{
    StartTimer(true);
    // No SIGPIPE for a peer that went away: the error comes back as a result.
    int error = 0;
    const S32 result = S32(platform::SendSocket(mHandle, data, size_t(size < 0 ? 0 : size), error));
    if (result < 0)
    {
        StoreError(error);
        Log(LOG_ERROR, [&](Vorn::String& line) { line << "Socket::Send(): send error " << mLastError; });
    }
    else if (result > 0 && mStats)
        mStats->Sent(result);
    StopTimer(true);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Socket::Send()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Send IpAddress " << peer.ToString() << ")"
                 << "(DataInBytes " << result << ")";
        });
    return result < 0 ? -1 : result;
}

// Takes the raw socket address and not an IpAddress, because a batch keeps its destination as
// bytes.
void Socket::SendFailed(int error, const void* destination, U32 destinationLength) noexcept
{
    StoreError(error);
    Log(LOG_ERROR,
        [&](Vorn::String& line)
        {
            IpAddress shown;
            // An IPv4 socket address takes 16 bytes.
            if (destinationLength > 16)
                shown.SetFamily(IpAddress::IPV6);
            // FromSockAddr reads the bytes by the current family, so the family had to be set
            // before.
            shown.FromSockAddr(static_cast<const sockaddr*>(destination));
            line << "Socket::SendTo(): sendto error " << mLastError << shown.ToString();
        });
}

// Sends one datagram at once, past the batch. It counts only what the system took and hands a
// negative result back for SendTo to turn into -1.
S32 Socket::SendToSystem(const void* destination, U32 destinationLength, const void* data, S32 size) noexcept
{
    int error = 0;
    const S32 result = S32(platform::SendSocketTo(mHandle, data, size_t(size < 0 ? 0 : size), destination,
                                                  destinationLength, error));
    if (result < 0)
        SendFailed(error, destination, destinationLength);
    else if (result > 0 && mStats)
        mStats->Sent(result);
    return result;
}

// True means that the datagram was copied and waits. False means that the caller has to send it
// itself; whatever waited has left by then, so the order of the datagrams is kept.
bool Socket::AddToBatch(const IpAddress& destination, const void* data, S32 size) noexcept
{
    if (!mBatch.open)
        return false;
    const U32 length = destination.GetSockAddrLength();
    // The system cuts a run every datagramSize bytes, so a run has one destination and only its
    // last datagram may be shorter. With size 1200 and 2400 bytes waiting, one of 700 still joins
    // and makes 3100; as 3100 is not 3 * 1200, the next one first sends this run and starts
    // another.
    if (mBatch.count > 0 &&
        (length != mBatch.destinationLength ||
         std::memcmp(destination.GetSockAddr(), mBatch.destination, length) != 0 ||
         size > mBatch.datagramSize || mBatch.bytes != mBatch.count * mBatch.datagramSize ||
         mBatch.count == SendBatch::MAX_DATAGRAMS || mBatch.bytes + size > SendBatch::MAX_BYTES))
        mBatch.failed |= !SendWaitingRun();
    // Allocated at the first batched datagram and kept until destruction, so sockets that never
    // batch pay nothing. If the allocation fails, datagrams are sent one by one.
    if (!mBatch.buffer && !mBatch.offloadRefused)
        mBatch.buffer = static_cast<U8*>(AllocateBytes(SendBatch::MAX_BYTES));
    // What cannot wait leaves now, after what waits.
    if (mBatch.offloadRefused || !mBatch.buffer || mProtocol != UDP || mHandle < 0 || size <= 0 ||
        size > SendBatch::MAX_BYTES || length > sizeof(mBatch.destination))
    {
        mBatch.failed |= !SendWaitingRun();
        return false;
    }
    // The first datagram sets the destination and the segment size for the whole run.
    if (mBatch.count == 0)
    {
        std::memcpy(mBatch.destination, destination.GetSockAddr(), length);
        mBatch.destinationLength = length;
        mBatch.datagramSize = size;
    }
    // Copied, so the caller may reuse its buffer as soon as SendTo returns. It fits: a run that
    // lacked the room was sent above and bytes went back to 0.
    std::memcpy(mBatch.buffer + mBatch.bytes, data, size_t(size));
    mBatch.bytes += size;
    ++mBatch.count;
    return true;
}

// Empties the batch and sends what was in it. Only count and bytes are cleared; the destination,
// datagramSize and the buffer stay, because SendRunPart reads them. With nothing waiting it
// answers true.
bool Socket::SendWaitingRun() noexcept
{
    const S32 bytes = mBatch.bytes;
    const S32 size = mBatch.datagramSize;
    mBatch.count = 0;
    mBatch.bytes = 0;
    // A datagram the tests' fault refuses fails alone; the parts around it leave as runs.
    bool delivered = true;
    S32 from = 0;
    // Take 3000 bytes in steps of 1200: datagrams start at 0, 1200 and 2400, the last with 600
    // bytes. If the second is refused, 0 to 1200 leaves first, from becomes 2400, and the rest
    // leaves after the loop.
    for (S32 at = 0; at < bytes; at += size)
    {
        const S32 length = bytes - at < size ? bytes - at : size;
        if (const int refused = platform::SendToFaultFor(mBatch.buffer + at, size_t(length)); refused != 0)
        {
            delivered &= SendRunPart(from, at);
            SendFailed(refused, mBatch.destination, mBatch.destinationLength);
            delivered = false;
            from = at + length;
        }
    }
    // The call stands first on purpose: the other way round, an earlier failure would skip the
    // last part.
    return SendRunPart(from, bytes) && delivered;
}

// Sends the bytes from..to of the batch buffer, in one system call if possible and else datagram
// by datagram. An empty range, as when the very first datagram is refused, counts as delivered.
bool Socket::SendRunPart(S32 from, S32 to) noexcept
{
    const S32 size = mBatch.datagramSize;
    if (from >= to)
        return true;
    int error = 0;
    // A single datagram needs no segmentation and goes straight to the loop below.
    if (to - from > size && !mBatch.offloadRefused)
    {
        if (platform::SendSocketSegments(mHandle, mBatch.buffer + from, size_t(to - from), U16(size),
                                         mBatch.destination, mBatch.destinationLength, error) >= 0)
        {
            // Counted per datagram, so the statistics are the same as if each had been sent alone.
            for (S32 at = from; mStats && at < to; at += size)
                mStats->Sent(to - at < size ? to - at : size);
            return true;
        }
        // Without the offload (an old system, a device that cannot segment) every later run goes
        // one by one; a passing failure (a full buffer, a filter) only this one, so that each
        // datagram meets its own fate.
        if (error == EIO || error == EINVAL || error == ENOPROTOOPT || error == EOPNOTSUPP)
            mBatch.offloadRefused = true;
    }
    bool delivered = true;
    for (S32 at = from; at < to; at += size)
    {
        const S32 length = to - at < size ? to - at : size;
        const long sent = platform::SendSocketSegments(mHandle, mBatch.buffer + at, size_t(length), U16(size),
                                                       mBatch.destination, mBatch.destinationLength, error);
        // One failure does not stop the loop; the datagrams behind it are still tried and only the
        // result remembers it.
        if (sent < 0)
        {
            SendFailed(error, mBatch.destination, mBatch.destinationLength);
            delivered = false;
        }
        else if (sent > 0 && mStats)
            mStats->Sent(S32(sent));
    }
    return delivered;
}

// Sends nothing itself. From here on SendTo may hold datagrams back, so FlushSendBatch has to
// follow for the last of them to leave.
void Socket::BeginSendBatch() noexcept
{
    mBatch.open = true;
}

// Ends the batch and tells whether all its datagrams were accepted. That includes runs which left
// early, whose failures AddToBatch noted in mBatch.failed. Without an open batch it has nothing to
// do and answers true.
bool Socket::FlushSendBatch() noexcept
{
    mBatch.open = false;
    bool delivered = !mBatch.failed;
    mBatch.failed = false;
    if (mBatch.count == 0)
        return delivered;
    StartTimer(true);
    delivered &= SendWaitingRun();
    StopTimer(true);
    return delivered;
}

// In an open batch the result is size although nothing may have left yet; a later failure shows
// only in the result of FlushSendBatch. Outside a batch it is the system's own count, or -1.
S32 Socket::SendTo(const IpAddress& destination, const void* data, S32 size) noexcept
{
    StartTimer(true);
    const S32 result =
        AddToBatch(destination, data, size)
            ? size
            : SendToSystem(destination.GetSockAddr(), destination.GetSockAddrLength(), data, size);
    StopTimer(true);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Socket::SendTo()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Send IpAddress " << destination.ToString() << ")"
                 << "(DataInBytes " << result << ")";
        });
    return result < 0 ? -1 : result;
}

S32 Socket::Receive(const IpAddress& peer, void* buffer, S32 size) noexcept
{
    StartTimer(false);
    int error = 0;
    const S32 result = S32(platform::ReceiveSocket(mHandle, buffer, size_t(size < 0 ? 0 : size), error));
    if (result < 0)
    {
        // A reset is logged but not stored, so mLastError keeps its earlier value; a would-block
        // is neither logged nor stored.
        if (error == ECONNRESET)
            Log(LOG_ERROR,
                [&](Vorn::String& line)
                {
                    line << "Socket::Receive():"
                         << "(IpAddress " << mLocalAddress.ToString(false) << ")"
                         << "(recv error " << SOCKET_ERROR_CONNECTION_RESET << ")";
                });
        else if (!IsWouldBlock(error))
        {
            StoreError(error);
            Log(LOG_ERROR,
                [&](Vorn::String& line) { line << "Socket::Receive(): recv error " << mLastError; });
        }
        // The caller sees 0 for an error, for no data yet and for a stream the peer has ended; the
        // result alone does not tell them apart.
        return 0;
    }
    if (result > 0 && mStats)
        mStats->Received(result);
    StopTimer(false);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Socket::Receive()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Recv IpAddress " << peer.ToString() << ")"
                 << "(DataInBytes " << result << ")";
        });
    return result;
}

// Takes one datagram, from mRun when the offload is on and else from the system. A result of 0 can
// mean an empty queue, a reset, an empty datagram or a filtered one; the optional empty flag is
// true for the first of these only. source stays untouched unless the read succeeded.
S32 Socket::ReceiveFromSystem(IpAddress& source, void* buffer, S32 size, bool* empty) noexcept
{
    if (empty)
        *empty = false;
    StartTimer(false);
    alignas(8) U8 address[platform::SOCKET_ADDRESS_ROOM] = {};
    int error = 0;
    S32 result =
        mRun.buffer
            ? ReceiveFromRun(buffer, size, address, error)
            : S32(platform::ReceiveSocketFrom(mHandle, buffer, size_t(size < 0 ? 0 : size), address, error));
    if (result < 0)
    {
        // A refused datagram comes back as a reset on some systems and as a refusal on others.
        if (error == ECONNRESET || error == ECONNREFUSED)
        {
            Log(LOG_INFO,
                [&](Vorn::String& line)
                {
                    line << "Socket::ReceiveFrom()"
                         << "(IpAddress " << mLocalAddress.ToString() << ")"
                         << "(recvfrom error " << SOCKET_ERROR_CONNECTION_RESET << ")";
                });
            result = 0;
        }
        else if (IsWouldBlock(error))
        {
            if (empty)
                *empty = true;
            result = 0;
        }
        else
        {
            StoreError(error);
            Log(LOG_ERROR,
                [&](Vorn::String& line) { line << "Socket::ReceiveFrom(): recvfrom error " << mLastError; });
            result = -1;
        }
    }
    else
    {
        source.FromSockAddr(reinterpret_cast<const sockaddr*>(address));
        // GetIPv4 is in network order, so the constant is converted before the comparison. A
        // filtered datagram is consumed, reads as 0 and is not counted.
        if (mLoopbackFilter && source.GetIPv4() == platform::HostToNetwork32(platform::LOOPBACK_IPV4))
            result = 0;
        if (result > 0 && mStats)
            mStats->Received(result);
    }
    StopTimer(false);
    Log(LOG_TRACE,
        [&](Vorn::String& line)
        {
            line << "Socket::ReceiveFrom()"
                 << "(IpAddress " << mLocalAddress.ToString() << ")"
                 << "(Recv IpAddress " << source.ToString() << ")"
                 << "(DataInBytes " << result << ")";
        });
    return result;
}

// Works for an open UDP socket only; a repeated call answers true without doing anything.
bool Socket::EnableReceiveOffload() noexcept
{
    int error = 0;
    if (mRun.buffer || mProtocol != UDP || mHandle < 0)
        return mRun.buffer != nullptr;
    mRun.buffer = static_cast<U8*>(AllocateBytes(ReceiveRun::MAX_BYTES));
    if (mRun.buffer && platform::SetSocketReceiveOffload(mHandle, true, error))
        return true;
    FreeBytes(mRun.buffer);
    // A non-null buffer is the switch that sends reads through ReceiveFromRun, so it must go back
    // to null when the system refuses the offload.
    mRun.buffer = nullptr;
    return false;
}

// Hands out the next datagram of the run and asks the system for a new run only when the old one
// is used up. With 3000 bytes and a segment of 1200, three calls give 1200, 1200 and 600, and the
// fourth reads again.
S32 Socket::ReceiveFromRun(void* buffer, S32 size, void* source, int& error) noexcept
{
    // The copies below write this many bytes into the caller's address block, so the two sizes
    // have to agree.
    static_assert(sizeof(mRun.source) == platform::SOCKET_ADDRESS_ROOM);
    if (mRun.at >= mRun.end)
    {
        mRun.at = mRun.end = 0;
        U16 segment = 0;
        bool truncated = false;
        const long count = platform::ReceiveSocketRun(mHandle, mRun.buffer, size_t(ReceiveRun::MAX_BYTES),
                                                      mRun.source, segment, truncated, error);
        if (count < 0)
            return -1;
        std::memcpy(source, mRun.source, sizeof(mRun.source));
        // Nothing in a run cut short can be trusted to be whole; an empty datagram reads as 0.
        if (truncated || count == 0)
            return 0;
        mRun.end = S32(count);
        // A segment size of 0 marks a single datagram, which then is the whole run.
        mRun.datagramSize = segment != 0 ? S32(segment) : S32(count);
    }
    std::memcpy(source, mRun.source, sizeof(mRun.source));
    const S32 length = mRun.end - mRun.at < mRun.datagramSize ? mRun.end - mRun.at : mRun.datagramSize;
    // A buffer shorter than the datagram takes its beginning, as a plain read gives it.
    const S32 taken = size < 0 ? 0 : length < size ? length : size;
    std::memcpy(buffer, mRun.buffer + mRun.at, size_t(taken));
    // Moves on by the full length and not by what was taken: a 1000-byte buffer gets 1000 of 1200
    // bytes, and the other 200 are dropped so that the next call starts on a datagram boundary.
    mRun.at += length;
    return taken;
}

S32 Socket::ReceiveFrom(IpAddress& source, void* buffer, S32 size) noexcept
{
    return ReceiveFromSystem(source, buffer, size);
}

// Reads one datagram without waiting. A caller that empties the queue should go by taken and not
// by the result: a reset or filtered datagram gives 0 with taken set, and more may be waiting
// behind it.
S32 Socket::ReceiveWaiting(IpAddress& source, void* buffer, S32 size, bool& taken) noexcept
{
    taken = false;
    if (!ReadsWithoutPoll())
    {
        bool readable = false;
        bool error = false;
        if (!Select(&readable, nullptr, &error, 0) || error)
            return -1;
        if (!readable)
            return 0;
        // Set before the read, so on this path taken is true even if the read then fails.
        taken = true;
        return ReceiveFrom(source, buffer, size);
    }
    bool empty = false;
    const S32 result = ReceiveFromSystem(source, buffer, size, &empty);
    // An empty queue and a socket error both leave taken clear.
    taken = !empty && result >= 0;
    return result;
}

// Tries a datagram bind, so the answer says nothing about TCP. It holds for that moment only,
// since another process can take the port right afterwards.
bool Socket::IsPortAvailable(const IpAddress& address) noexcept
{
    const bool free = platform::CanBindDatagramSocket(address.GetSockAddr(), address.GetSockAddrLength());
    Log(LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "Socket::IsPortAvailable()"
                 << "(IpAddress " << address.ToString() << ")"
                 << "(IsFree " << YesNo(free) << ")";
        });
    return free;
}

InterceptedSocket::InterceptedSocket(LogContext* owner, S32 protocol, SocketInterceptor* interceptor) noexcept
    : Socket(owner, protocol), mInterceptor(interceptor)
{
    // The interceptor receives the pointer during construction, before the socket has a handle.
    if (mInterceptor)
        mInterceptor->AttachSocket(this);
}

bool InterceptedSocket::Close() noexcept
{
    // Detached first, so the interceptor no longer holds the socket when its handle goes away.
    // mInterceptor itself stays set, and the transfers go on consulting it.
    if (mInterceptor)
        mInterceptor->AttachSocket(nullptr);
    return Socket::Close();
}

S32 InterceptedSocket::SendTo(const IpAddress& destination, const void* data, S32 size) noexcept
{
    if (!mInterceptor)
        return Socket::SendTo(destination, data, size);
    // The interceptor works on a copy, so it can redirect the datagram without changing the
    // caller's destination.
    IpAddress target(destination);
    if (mInterceptor->OnSend(GetIpAddress(), target, data, size))
    {
        const IpAddress redirected(target);
        return Socket::SendTo(redirected, data, size);
    }
    S32 count = 0;
    // The interceptor kept the datagram. The caller sees it as fully sent, unless the interceptor
    // supplies a result of its own.
    return mInterceptor->PendingSendResult(count) ? count : size;
}

// Reads first and asks the interceptor afterwards. With nothing read, or an error, it may supply a
// result in place of the system's; a datagram it rejects is consumed and reads as 0.
S32 InterceptedSocket::ReceiveFrom(IpAddress& source, void* buffer, S32 size) noexcept
{
    const S32 result = ReceiveFromSystem(source, buffer, size);
    if (!mInterceptor)
        return result;
    if (result < 1)
    {
        S32 count = 0;
        return mInterceptor->PendingReceiveResult(count) ? count : result;
    }
    return mInterceptor->OnReceive(source, GetIpAddress(), buffer, result) ? result : 0;
}
} // namespace nimbral
