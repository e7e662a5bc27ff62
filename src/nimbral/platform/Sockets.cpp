/*
 * Turns the outcome of a system call into a bool, a byte count or a descriptor, and copies errno
 * into the caller's error right after a failure, before another call can overwrite it. On success
 * error keeps its old value, except in WaitOnSocket, which writes it every time. No descriptor is
 * kept here; the one piece of shared state is the atomic fault pointer, which SendSocketTo
 * consults itself and SendToFaultFor exposes to callers that send in segments.
 */
#include "nimbral/platform/Sockets.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbral::platform
{
static_assert(SOCKET_ADDRESS_ROOM == sizeof(sockaddr_storage), "room for any socket address");

namespace
{
// Answers false so that it can stand to the right of an "or": it then runs only after the call on
// the left failed, while errno is still that call's.
bool SystemFailed(int& error) noexcept
{
    error = errno;
    return false;
}

// A result of 0 is a count, not a failure: an empty datagram, or on a stream the peer's orderly
// end.
long SystemCount(ssize_t result, int& error) noexcept
{
    if (result >= 0)
        return long(result);
    error = errno;
    return -1;
}

bool SetIntOption(int socket, int option, int value, int& error) noexcept
{
    return ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof(value)) == 0 || SystemFailed(error);
}
} // namespace

int OpenSocket(SocketProtocol protocol, int& error) noexcept
{
    const bool tcp = protocol == SocketProtocol::TCP;
    // The close-on-exec flag goes in with the type, so there is no moment in which another
    // thread's fork and exec could inherit the descriptor.
    const int handle =
        ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, tcp ? IPPROTO_TCP : IPPROTO_UDP);
    if (handle < 0)
        error = errno;
    return handle < 0 ? -1 : handle;
}

bool CloseSocket(int socket, int& error) noexcept
{
    return ::close(socket) == 0 || SystemFailed(error);
}

bool BindSocket(int socket, const void* address, uint32_t length, int& error) noexcept
{
    return ::bind(socket, static_cast<const sockaddr*>(address), socklen_t(length)) == 0 ||
           SystemFailed(error);
}

bool GetSocketName(int socket, void* address, uint32_t length, int& error) noexcept
{
    socklen_t size = socklen_t(length);
    return ::getsockname(socket, static_cast<sockaddr*>(address), &size) == 0 || SystemFailed(error);
}

int WaitOnSocket(int socket, bool* readable, bool* writable, bool* exception, int32_t timeoutMilliseconds,
                 int& error) noexcept
{
    bool* const flags[3] = {readable, writable, exception};
    // An fd_set has bits for 0 to FD_SETSIZE - 1 only, and FD_SET outside that range writes past
    // it. The flags are cleared here so that the caller reads no stale answer.
    if (socket < 0 || socket >= FD_SETSIZE)
    {
        error = EBADF;
        for (bool* flag : flags)
            if (flag)
                *flag = false;
        return -1;
    }
    fd_set sets[3];
    for (int i = 0; i < 3; ++i)
    {
        FD_ZERO(&sets[i]);
        if (flags[i])
            FD_SET(socket, &sets[i]);
    }
    const int32_t milliseconds = timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds;
    // The microseconds must stay below one million, so 2500 ms becomes 2 s and 500000 us. A
    // negative time has become 0 above, which polls once instead of waiting.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const int result = ::select(socket + 1, readable ? &sets[0] : nullptr, writable ? &sets[1] : nullptr,
                                exception ? &sets[2] : nullptr, &limit);
    error = errno;
    // On a time-out the flags keep what the caller put in them. After a failure the sets are not
    // read, as their contents are then undefined, and the flags become false.
    if (result != 0)
        for (int i = 0; i < 3; ++i)
            if (flags[i])
                *flags[i] = result > 0 && FD_ISSET(socket, &sets[i]);
    return result;
}

bool SetSocketFlag(int socket, SocketFlag flag, bool on, int& error) noexcept
{
    return SetIntOption(socket, flag == SocketFlag::BROADCAST ? SO_BROADCAST : SO_REUSEADDR, on ? 1 : 0,
                        error);
}

bool SetSocketLinger(int socket, bool enable, uint16_t seconds, int& error) noexcept
{
    // Enabled with 0 seconds, closing a TCP socket drops unsent data and resets the connection.
    const linger value{enable ? 1 : 0, seconds};
    return ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &value, sizeof(value)) == 0 || SystemFailed(error);
}

bool GetSocketBufferSize(int socket, bool receive, int& size, int& error) noexcept
{
    // Linux doubles a size that is set to cover its own bookkeeping, so 65536 set may read back as
    // 131072.
    socklen_t length = sizeof(size);
    return ::getsockopt(socket, SOL_SOCKET, receive ? SO_RCVBUF : SO_SNDBUF, &size, &length) == 0 ||
           SystemFailed(error);
}

bool SetSocketBufferSize(int socket, bool receive, int size, int& error) noexcept
{
    return SetIntOption(socket, receive ? SO_RCVBUF : SO_SNDBUF, size, error);
}

bool SetSocketBlocking(int socket, bool blocking, int& error) noexcept
{
    // The current flags are read first so that only O_NONBLOCK changes. If this read fails, the
    // second call is skipped and errno still belongs to it.
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags >= 0 && ::fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0)
        return true;
    return SystemFailed(error);
}

bool ListenSocket(int socket, int backlog, int& error) noexcept
{
    return ::listen(socket, backlog < 0 ? SOMAXCONN : backlog) == 0 || SystemFailed(error);
}

bool ShutdownSocket(int socket, ShutdownDirection direction, int& error) noexcept
{
    const int how = direction == ShutdownDirection::RECEIVE ? SHUT_RD
                    : direction == ShutdownDirection::SEND  ? SHUT_WR
                                                            : SHUT_RDWR;
    return ::shutdown(socket, how) == 0 || SystemFailed(error);
}

bool ConnectSocket(int socket, const void* address, uint32_t length, int& error) noexcept
{
    return ::connect(socket, static_cast<const sockaddr*>(address), socklen_t(length)) == 0 ||
           SystemFailed(error);
}

bool GetPendingSocketError(int socket, int& pending, int& error) noexcept
{
    // Reading SO_ERROR also clears it, so a second call answers 0; the caller has to keep the
    // first value.
    socklen_t length = sizeof(pending);
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 || SystemFailed(error);
}

int AcceptSocket(int socket, void* peer, int& error) noexcept
{
    socklen_t length = sizeof(sockaddr_in);
    // Linux does not pass O_NONBLOCK from a listener to the accepted socket, so the mode is read
    // here and handed to accept4. If it cannot be read, the new socket blocks.
    const int flags = ::fcntl(socket, F_GETFL);
    const int handle = ::accept4(socket, static_cast<sockaddr*>(peer), &length,
                                 SOCK_CLOEXEC | (flags >= 0 && (flags & O_NONBLOCK) ? SOCK_NONBLOCK : 0));
    if (handle < 0)
        error = errno;
    return handle < 0 ? -1 : handle;
}

long SendSocket(int socket, const void* data, size_t size, int& error) noexcept
{
    return SystemCount(::send(socket, data, size, MSG_NOSIGNAL), error);
}

namespace
{
std::atomic<SendToFault> gSendToFault{nullptr};
} // namespace

void SetSendToFault(SendToFault fault) noexcept
{
    // Pairs with the acquire loads: a thread that sees the new fault also sees what was written
    // before it was set.
    gSendToFault.store(fault, std::memory_order_release);
}

int SendToFaultFor(const void* data, size_t size) noexcept
{
    const SendToFault fault = gSendToFault.load(std::memory_order_acquire);
    return fault ? fault(data, size) : 0;
}

long SendSocketTo(int socket, const void* data, size_t size, const void* address, uint32_t length,
                  int& error) noexcept
{
    // Loaded once into a local, so that a fault reset to null by another thread between the test
    // and the call does no harm.
    if (const SendToFault fault = gSendToFault.load(std::memory_order_acquire))
    {
        if (const int refused = fault(data, size); refused != 0)
        {
            error = refused;
            return -1;
        }
    }
    return SystemCount(
        ::sendto(socket, data, size, MSG_NOSIGNAL, static_cast<const sockaddr*>(address), socklen_t(length)),
        error);
}

long SendSocketSegments(int socket, const void* data, size_t size, uint16_t segment, const void* address,
                        uint32_t length, int& error) noexcept
{
    // One segment needs no offload, so it also works where the system has none. Above that the
    // system cuts: 3000 bytes with a segment of 1200 leave as 1200, 1200 and 600.
    if (size <= segment)
        return SystemCount(::sendto(socket, data, size, MSG_NOSIGNAL, static_cast<const sockaddr*>(address),
                                    socklen_t(length)),
                           error);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))] = {};
    iovec bytes{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_name = const_cast<void*>(address);
    message.msg_namelen = socklen_t(length);
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_UDP;
    header->cmsg_type = UDP_SEGMENT;
    // The header's length leaves out the trailing padding, while the buffer and msg_controllen
    // include it.
    header->cmsg_len = CMSG_LEN(sizeof(uint16_t));
    std::memcpy(CMSG_DATA(header), &segment, sizeof(segment));
    return SystemCount(::sendmsg(socket, &message, MSG_NOSIGNAL), error);
}

long ReceiveSocket(int socket, void* buffer, size_t size, int& error) noexcept
{
    return SystemCount(::recv(socket, buffer, size, 0), error);
}

long ReceiveSocketFrom(int socket, void* buffer, size_t size, void* source, int& error) noexcept
{
    socklen_t length = SOCKET_ADDRESS_ROOM;
    return SystemCount(::recvfrom(socket, buffer, size, 0, static_cast<sockaddr*>(source), &length), error);
}

bool SetSocketReceiveOffload(int socket, bool on, int& error) noexcept
{
    const int value = on ? 1 : 0;
    if (::setsockopt(socket, SOL_UDP, UDP_GRO, &value, sizeof(value)) == 0)
        return true;
    error = errno;
    return false;
}

long ReceiveSocketRun(int socket, void* buffer, size_t size, void* source, uint16_t& segment, bool& truncated,
                      int& error) noexcept
{
    // Reset before the read, so that a failed call leaves no values from an earlier run.
    segment = 0;
    truncated = false;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec bytes{buffer, size};
    msghdr message{};
    message.msg_name = source;
    message.msg_namelen = SOCKET_ADDRESS_ROOM;
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const long count = SystemCount(::recvmsg(socket, &message, 0), error);
    if (count < 0)
        return count;
    truncated = (message.msg_flags & MSG_TRUNC) != 0;
    // The segment size arrives as a control message when datagrams were coalesced; without one,
    // segment stays 0. A count of 3000 with a segment of 1200 means datagrams of 1200, 1200 and
    // 600 bytes.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_UDP && header->cmsg_type == UDP_GRO &&
            header->cmsg_len >= CMSG_LEN(sizeof(int)))
        {
            int value = 0;
            std::memcpy(&value, CMSG_DATA(header), sizeof(value));
            // Only 1 to 65535 fits the result; another value is treated as no run.
            segment = value > 0 && value < 65536 ? uint16_t(value) : 0;
        }
    return count;
}

bool CanBindDatagramSocket(const void* address, uint32_t length) noexcept
{
    // The answer holds only for this moment, as another socket may take the port once this one
    // closes. A false can also mean that no socket could be opened or that the address is not
    // local.
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle < 0)
        return false;
    const bool free = ::bind(handle, static_cast<const sockaddr*>(address), socklen_t(length)) == 0;
    ::close(handle);
    return free;
}
} // namespace nimbral::platform
