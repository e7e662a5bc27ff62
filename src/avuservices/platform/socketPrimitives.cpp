#include "avuservices/platform/socketPrimitives.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

namespace avuservices
{
namespace
{

const char* const kSocketErrorTexts[] = {
    "No error.",
    "Resource temporarily unavailable.",
    "Operation now in progress.",
    "Operation already in progress.",
    "Socket operation on nonsocket.",
    "Invalid operation or argument.",
    "Destination address required.",
    "Message too long.",
    "Wrong protocol type for socket.",
    "Bad protocol option.",
    "Protocol not supported.",
    "Operation not supported.",
    "Address family not supported by protocol family.",
    "Address already in use.",
    "Cannot assign requested address.",
    "Network is down.",
    "Network is unreachable.",
    "Network dropped connection on reset.",
    "Software caused connection abort.",
    "Connection reset by peer.",
    "No buffer space available.",
    "Socket is already connected.",
    "Socket is not connected.",
    "Connection timed out.",
    "Connection refused.",
    "Host is down.",
    "No route to host.",
    "Too many files are open in the system.",
    "Unknown error",
};

void storeError(SocketError& err)
{
    err = mapSocketError(errno);
}

bool setIntOption(SocketHandle s, int level, int name, int value, SocketError& err)
{
    if (setsockopt(s, level, name, &value, sizeof value) != 0)
    {
        storeError(err);
        return false;
    }
    return true;
}

bool getIntOption(SocketHandle s, int level, int name, int& value)
{
    socklen_t length = sizeof value;
    return getsockopt(s, level, name, &value, &length) == 0;
}

// The option's value; 0 with the error stored when the query fails.
int readIntOption(SocketHandle s, int level, int name, SocketError& err)
{
    int value = 0;
    if (!getIntOption(s, level, name, value))
    {
        storeError(err);
        return 0;
    }
    return value;
}

linger readLinger(SocketHandle s)
{
    linger value{};
    socklen_t length = sizeof value;
    if (getsockopt(s, SOL_SOCKET, SO_LINGER, &value, &length) != 0)
        value = linger{};
    return value;
}

bool writeLinger(const linger& value, SocketHandle s, SocketError& err)
{
    if (setsockopt(s, SOL_SOCKET, SO_LINGER, &value, sizeof value) != 0)
    {
        storeError(err);
        return false;
    }
    return true;
}

// Whether a failed call may simply be made again.
bool mayRetry(int osError)
{
    return osError == EAGAIN || osError == EWOULDBLOCK || osError == EINTR;
}

void copyText(char* target, size_t room, const char* source)
{
    std::strncpy(target, source, room - 1);
    target[room - 1] = '\0';
}

} // namespace

SocketError mapSocketError(int osError)
{
    switch (osError)
    {
        case 0:
            return SocketNoError;
        case EWOULDBLOCK:
            return SocketWouldBlock;
        case EINPROGRESS:
            return SocketInProgress;
        case EALREADY:
            return SocketAlready;
        case ENOTSOCK:
        case EBADF: // a closed or never opened descriptor
            return SocketNotSocket;
        case EINVAL:
            return SocketInvalid;
        case EDESTADDRREQ:
            return SocketDestinationRequired;
        case EMSGSIZE:
            return SocketMessageSize;
        case EPROTOTYPE:
            return SocketProtocolType;
        case ENOPROTOOPT:
            return SocketNoProtocolOption;
        case EPROTONOSUPPORT:
            return SocketProtocolNotSupported;
        case EOPNOTSUPP:
            return SocketOperationNotSupported;
        case EAFNOSUPPORT:
            return SocketFamilyNotSupported;
        case EADDRINUSE:
            return SocketAddressInUse;
        case EADDRNOTAVAIL:
            return SocketAddressNotAvailable;
        case ENETDOWN:
            return SocketNetworkDown;
        case ENETUNREACH:
            return SocketNetworkUnreachable;
        case ENETRESET:
            return SocketNetworkReset;
        case ECONNABORTED:
            return SocketConnectionAborted;
        case ECONNRESET:
        case EPIPE: // writing after the peer reset the connection
            return SocketConnectionReset;
        case ENOBUFS:
            return SocketNoBuffers;
        case EISCONN:
            return SocketIsConnected;
        case ENOTCONN:
            return SocketNotConnected;
        case ETIMEDOUT:
            return SocketTimedOut;
        case ECONNREFUSED:
            return SocketConnectionRefused;
        case EHOSTDOWN:
            return SocketHostDown;
        case EHOSTUNREACH:
            return SocketHostUnreachable;
        case EMFILE:
        case ENFILE:
            return SocketTooManyFiles;
        default:
            return SocketUnknownError;
    }
}

int32_t mapHostLookupError(int lookupResult)
{
    switch (lookupResult)
    {
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return 1;
        case EAI_NONAME:
            return 5;
        case EAI_INPROGRESS:
            return 10;
        case EAI_FAIL:
        case EAI_INTR:
            return 11;
        case EAI_AGAIN:
            return 17;
        default:
            return 4;
    }
}

const char* socketErrorText(int32_t error)
{
    if (error < 0 || error > SocketUnknownError)
        return "Unknown error code";
    return kSocketErrorTexts[error];
}

void SocketSet::add(SocketHandle handle) noexcept
{
    if (contains(handle) || m_count >= kCapacity)
        return;
    m_handles[m_count++] = handle;
}

void SocketSet::remove(SocketHandle handle) noexcept
{
    for (size_t i = 0; i < m_count; ++i)
    {
        if (m_handles[i] != handle)
            continue;
        for (size_t j = i + 1; j < m_count; ++j)
            m_handles[j - 1] = m_handles[j];
        --m_count;
        return;
    }
}

bool SocketSet::contains(SocketHandle handle) const noexcept
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_handles[i] == handle)
            return true;
    return false;
}

SocketAddress::SocketAddress() noexcept
{
    std::memset(&address, 0, sizeof address);
    std::memset(text, 0, sizeof text);
}

SocketAddress::SocketAddress(uint32_t hostOrderAddress, uint16_t port) noexcept : SocketAddress()
{
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostOrderAddress);
}

SocketAddress::SocketAddress(const char* host, uint16_t port) : SocketAddress()
{
    HostAddress resolved(host);
    if (resolved.lookupError != 0)
        return;
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = resolved.address;
}

const char* SocketAddress::writeText() noexcept
{
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        text[0] = '\0';
    return text;
}

HostAddress::HostAddress(const char* host)
{
    if (!host)
    {
        lookupError = 1;
        return;
    }
    resolve(host);
}

HostAddress::HostAddress()
{
    char local[kNameLength + 1] = {};
    if (gethostname(local, kNameLength) != 0)
    {
        lookupError = 4;
        return;
    }
    resolve(local);
}

void HostAddress::resolve(const char* host)
{
    if (isNumericHost(host))
    {
        const in_addr_t value = inet_addr(host);
        if (value == INADDR_NONE)
            lookupError = 1;
        else
            address = value;
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host, nullptr, &hints, &found);
    if (result != 0 || !found)
    {
        lookupError = result != 0 ? mapHostLookupError(result) : 1;
        return;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    copyText(m_name, sizeof m_name, found->ai_canonname ? found->ai_canonname : host);
    freeaddrinfo(found);
}

const char* HostAddress::getName()
{
    if (lookupError == 0 && m_name[0] == '\0')
    {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = address;
        const int result = getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, m_name,
                                       kNameLength, nullptr, 0, NI_NAMEREQD);
        if (result != 0)
        {
            lookupError = mapHostLookupError(result);
            m_name[0] = '\0';
        }
    }
    return m_name;
}

const char* HostAddress::getAddressText()
{
    in_addr value{};
    value.s_addr = address;
    if (!inet_ntop(AF_INET, &value, m_text, sizeof m_text))
        m_text[0] = '\0';
    return m_text;
}

bool isNumericHost(const char* text) noexcept
{
    for (; text && *text; ++text)
        if (std::isalpha(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

bool socketCreateTcp(SocketHandle& out, SocketError& err)
{
    out = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (out == kInvalidSocket)
    {
        storeError(err);
        return false;
    }
    return true;
}

int socketClose(SocketHandle& s)
{
    const int result = close(s);
    s = kInvalidSocket;
    return result;
}

bool socketBind(uint16_t port, SocketAddress& local, SocketHandle s, SocketError& err)
{
    local = SocketAddress(INADDR_ANY, port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local.address), sizeof local.address) != 0)
    {
        storeError(err);
        return false;
    }
    socklen_t length = sizeof local.address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local.address), &length) != 0)
    {
        storeError(err);
        return false;
    }
    return true;
}

bool socketListen(int backlog, SocketHandle s, SocketError& err)
{
    if (listen(s, backlog) != 0)
    {
        storeError(err);
        return false;
    }
    return true;
}

bool socketAccept(sockaddr_in* peer, SocketHandle s, SocketHandle& out, SocketError& err)
{
    sockaddr_in ignored{};
    socklen_t length = sizeof(sockaddr_in);
    out = accept4(s, reinterpret_cast<sockaddr*>(peer ? peer : &ignored), &length, SOCK_CLOEXEC);
    if (out == kInvalidSocket)
    {
        storeError(err);
        return false;
    }
    return true;
}

bool socketConnect(const SocketAddress& target, SocketAddress& peer, SocketHandle s, SocketError& err)
{
    if (target.isEmpty())
        return false;
    if (connect(s, reinterpret_cast<const sockaddr*>(&target.address), sizeof target.address) != 0)
    {
        storeError(err);
        return false;
    }
    peer = target;
    return true;
}

int socketSend(const char* data, int length, SocketHandle s, SocketError& err)
{
    const ssize_t sent = send(s, data, static_cast<size_t>(length < 0 ? 0 : length), MSG_NOSIGNAL);
    if (sent < 0)
    {
        storeError(err);
        return -1;
    }
    return static_cast<int>(sent);
}

int socketReceive(char* buffer, int size, SocketHandle s, SocketError& err)
{
    const ssize_t received = recv(s, buffer, static_cast<size_t>(size < 0 ? 0 : size), 0);
    if (received < 0)
    {
        storeError(err);
        return -1;
    }
    return static_cast<int>(received);
}

int socketSendOnce(const char* data, int length, SocketHandle s, bool& retry)
{
    const ssize_t sent = send(s, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    retry = sent < 0 && mayRetry(errno);
    return static_cast<int>(sent);
}

int socketReceiveOnce(char* buffer, int size, SocketHandle s, bool& retry)
{
    const ssize_t received = recv(s, buffer, static_cast<size_t>(size), 0);
    retry = received < 0 && mayRetry(errno);
    return static_cast<int>(received);
}

bool socketSetBlocking(bool blocking, SocketHandle s, SocketError& err)
{
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) != 0)
    {
        storeError(err);
        return false;
    }
    return true;
}

int socketBytesAvailable(SocketHandle s, SocketError& err)
{
    int count = 0;
    if (ioctl(s, FIONREAD, &count) != 0)
    {
        storeError(err);
        return 0;
    }
    return count;
}

bool socketPendingError(SocketHandle s, int& value, SocketError& err)
{
    if (!getIntOption(s, SOL_SOCKET, SO_ERROR, value))
    {
        storeError(err);
        return false;
    }
    value = mapSocketError(value);
    return true;
}

bool socketSetReuseAddress(bool on, SocketHandle s, SocketError& err)
{
    return setIntOption(s, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0, err);
}

bool socketGetReuseAddress(SocketHandle s, SocketError& err)
{
    return readIntOption(s, SOL_SOCKET, SO_REUSEADDR, err) != 0;
}

bool socketSetSendBufferSize(int bytes, SocketHandle s, SocketError& err)
{
    return setIntOption(s, SOL_SOCKET, SO_SNDBUF, bytes, err);
}

int socketGetSendBufferSize(SocketHandle s, SocketError& err)
{
    return readIntOption(s, SOL_SOCKET, SO_SNDBUF, err);
}

bool socketSetReceiveBufferSize(int bytes, SocketHandle s, SocketError& err)
{
    return setIntOption(s, SOL_SOCKET, SO_RCVBUF, bytes, err);
}

int socketGetReceiveBufferSize(SocketHandle s, SocketError& err)
{
    return readIntOption(s, SOL_SOCKET, SO_RCVBUF, err);
}

bool socketSetDelay(bool delay, SocketHandle s, SocketError& err)
{
    return setIntOption(s, IPPROTO_TCP, TCP_NODELAY, delay ? 0 : 1, err);
}

bool socketGetDelay(SocketHandle s)
{
    int value = 0;
    if (!getIntOption(s, IPPROTO_TCP, TCP_NODELAY, value))
        value = 0;
    return value == 0;
}

bool socketGetLinger(SocketHandle s)
{
    return readLinger(s).l_onoff != 0;
}

uint16_t socketGetLingerTime(SocketHandle s)
{
    return static_cast<uint16_t>(readLinger(s).l_linger);
}

bool socketSetLinger(bool on, SocketHandle s, SocketError& err)
{
    linger value = readLinger(s);
    if (on == (value.l_onoff != 0))
        return true;
    value.l_onoff = on ? 1 : 0;
    return writeLinger(value, s, err);
}

bool socketSetLingerTime(uint16_t seconds, SocketHandle s, SocketError& err)
{
    linger value = readLinger(s);
    if (static_cast<uint16_t>(value.l_linger) == seconds)
        return true;
    value.l_linger = seconds;
    return writeLinger(value, s, err);
}

int selectTimeout(uint32_t timeoutMs) noexcept
{
    if (timeoutMs == 0xFFFFFFFFu)
        return -1;
    return timeoutMs > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
}

bool socketSelect(SocketSet* read, SocketSet* write, SocketSet* error, uint32_t timeoutMs, SocketError& err)
{
    err = SocketNoError;
    SocketSet* const sets[3] = {read, write, error};
    const short events[3] = {POLLIN, POLLOUT, 0};
    pollfd entries[3 * SocketSet::kCapacity];
    nfds_t count = 0;
    for (int which = 0; which < 3; ++which)
        for (size_t i = 0; sets[which] && i < sets[which]->size(); ++i)
            entries[count++] = pollfd{sets[which]->at(i), events[which], 0};
    const int n = poll(entries, count, selectTimeout(timeoutMs));
    if (n == 0 && !read && !write && !error)
    {
        err = SocketTimedOut;
        return false;
    }
    if (n < 0)
    {
        storeError(err);
        return false;
    }
    // Each set keeps only the handles whose condition holds.
    nfds_t index = 0;
    for (int which = 0; which < 3; ++which)
    {
        if (!sets[which])
            continue;
        SocketSet ready;
        for (size_t i = 0; i < sets[which]->size(); ++i, ++index)
        {
            const short got = entries[index].revents;
            const bool hit = which == 2 ? (got & (POLLERR | POLLNVAL)) != 0
                                        : (got & (events[which] | POLLHUP | POLLERR)) != 0;
            if (hit)
                ready.add(entries[index].fd);
        }
        *sets[which] = ready;
    }
    return true;
}

bool socketSelectOne(bool* readable, bool* writable, bool* failed, SocketHandle s, uint32_t timeoutMs,
                     SocketError& err)
{
    SocketSet sets[3];
    bool* const flags[3] = {readable, writable, failed};
    for (int which = 0; which < 3; ++which)
        if (flags[which])
            sets[which].add(s);
    const bool result = socketSelect(readable ? &sets[0] : nullptr, writable ? &sets[1] : nullptr,
                                     failed ? &sets[2] : nullptr, timeoutMs, err);
    for (int which = 0; which < 3; ++which)
        if (flags[which])
            *flags[which] = sets[which].contains(s);
    return result;
}

} // namespace avuservices
