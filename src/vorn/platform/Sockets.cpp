/*
 * Wraps the system's IPv4 socket calls and keeps nothing between them. An address passes through
 * unchanged in network order, while a port is converted on the way in by SocketAddressOf and
 * converted back when a name or a sender is read. errno is copied right after a failed socket
 * call, before anything can change it; on success `error` is left as it was. The text conversions
 * and the host look-ups report without errno.
 */
#include "vorn/platform/Sockets.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorn::Platform
{
// Addresses are handed over without conversion, so the constants must equal the system's. Both
// values read the same in either byte order.
static_assert(BROADCAST_ADDRESS == INADDR_NONE && ANY_ADDRESS == INADDR_ANY, "the system's addresses");

namespace
{
sockaddr_in SocketAddressOf(uint32_t address, uint16_t port) noexcept
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// Returns false so that it can end `call == 0 || SocketFailed(error)`: it runs only when the call
// failed.
bool SocketFailed(int& error) noexcept
{
    error = errno;
    return false;
}

long SocketCount(ssize_t result, int& error) noexcept
{
    if (result < 0)
    {
        error = errno;
        return -1;
    }
    return long(result);
}
} // namespace

int OpenSocket(SocketKind kind, int& error) noexcept
{
    const int type = kind == SocketKind::STREAM ? SOCK_STREAM : SOCK_DGRAM;
    // Setting close-on-exec in the same call leaves no moment in which another thread's fork and
    // exec could inherit the descriptor.
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (socket < 0)
        error = errno;
    return socket < 0 ? -1 : socket;
}

void CloseSocket(int socket) noexcept
{
    ::close(socket);
}

bool BindSocket(int socket, uint32_t address, uint16_t port, int& error) noexcept
{
    const sockaddr_in at = SocketAddressOf(address, port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 || SocketFailed(error);
}

bool ConnectSocket(int socket, uint32_t address, uint16_t port, int& error) noexcept
{
    const sockaddr_in at = SocketAddressOf(address, port);
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 || SocketFailed(error);
}

bool GetSocketName(int socket, uint32_t& address, uint16_t& port, int& error) noexcept
{
    sockaddr_in at{};
    socklen_t length = sizeof(at);
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return SocketFailed(error);
    address = at.sin_addr.s_addr;
    // After a bind to port 0 this is the port the system picked.
    port = ntohs(at.sin_port);
    return true;
}

bool ListenSocket(int socket, int backlog, int& error) noexcept
{
    return ::listen(socket, backlog) == 0 || SocketFailed(error);
}

int AcceptSocket(int socket, int& error) noexcept
{
    // On Linux the new socket does not inherit O_NONBLOCK from the listening one.
    const int accepted = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0)
        error = errno;
    return accepted < 0 ? -1 : accepted;
}

long SendSocket(int socket, const void* data, size_t length, int& error) noexcept
{
    // Sends once, without a loop: a stream may take fewer bytes than `length`, and the caller goes
    // on from the count.
    return SocketCount(::send(socket, data, length, MSG_NOSIGNAL), error);
}

long ReceiveSocket(int socket, void* buffer, size_t size, int& error) noexcept
{
    // 0 on a stream means the peer has finished sending, not a failure.
    return SocketCount(::recv(socket, buffer, size, 0), error);
}

long SendSocketTo(int socket, const void* data, size_t length, uint32_t address, uint16_t port,
                  int& error) noexcept
{
    const sockaddr_in at = SocketAddressOf(address, port);
    return SocketCount(
        ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&at), sizeof(at)),
        error);
}

long ReceiveSocketFrom(int socket, void* buffer, size_t size, uint32_t& address, uint16_t& port,
                       int& error) noexcept
{
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    const long got =
        SocketCount(::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length), error);
    // An empty datagram gives 0 and still has a sender.
    if (got >= 0)
    {
        address = from.sin_addr.s_addr;
        port = ntohs(from.sin_port);
    }
    return got;
}

bool SetSocketOption(int socket, int level, int name, int value, int& error) noexcept
{
    return ::setsockopt(socket, level, name, &value, sizeof(value)) == 0 || SocketFailed(error);
}

bool GetSocketOption(int socket, int level, int name, int& value, int& error) noexcept
{
    socklen_t length = sizeof(value);
    return ::getsockopt(socket, level, name, &value, &length) == 0 || SocketFailed(error);
}

bool SetSocketNonBlocking(int socket, bool nonBlocking, int& error) noexcept
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return SocketFailed(error);
    return ::fcntl(socket, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 ||
           SocketFailed(error);
}

bool AddressToText(uint32_t address, char* text, size_t size) noexcept
{
    in_addr value;
    value.s_addr = address;
    if (inet_ntop(AF_INET, &value, text, socklen_t(size)))
        return true;
    if (size > 0)
        text[0] = 0;
    return false;
}

bool TextToAddress(const char* text, uint32_t& address) noexcept
{
    in_addr value;
    // Takes four decimal parts only, so "127.1" is refused; `address` changes on success alone.
    if (inet_pton(AF_INET, text, &value) != 1)
        return false;
    address = value.s_addr;
    return true;
}

int LookUpHost(const char* name, uint32_t& address, char* canonicalName, size_t room) noexcept
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0)
        return result;
    if (!found)
        return EAI_NONAME;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    if (room > 0)
    {
        // strncpy adds no terminator when it cuts, hence the next line: with room 5, "localhost"
        // becomes "loca". The copy must come before freeaddrinfo, which frees the canonical name
        // too.
        std::strncpy(canonicalName, found->ai_canonname ? found->ai_canonname : name, room - 1);
        canonicalName[room - 1] = 0;
    }
    freeaddrinfo(found);
    return 0;
}

bool GetHostName(char* name, size_t room) noexcept
{
    // Room 0 is tested first, as room - 1 would wrap to a huge size.
    if (room == 0 || gethostname(name, room - 1) != 0)
        return false;
    name[room - 1] = 0;
    return true;
}
} // namespace Vorn::Platform
