#include "vorn/net/Socket.hpp"

#include "vorn/base/CString.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorn
{
void Socket::Adopt(int handle) noexcept
{
    Close();
    mHandle = handle;
    mClosed = handle < 0;
}

bool Socket::Close() noexcept
{
    if (!IsOpen())
        return false;
    ::close(mHandle);
    mHandle = -1;
    mClosed = true;
    return true;
}

namespace
{
sockaddr_in MakeAddress(U32 address, U16 port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}
} // namespace

bool Socket::Failed() noexcept
{
    mLastSystemError = errno;
    return false;
}

S32 Socket::Count(long result) noexcept
{
    if (result < 0)
    {
        mLastSystemError = errno;
        return -1;
    }
    return S32(result);
}

bool Socket::OpenKind(int kind) noexcept
{
    Close();
    const int handle = ::socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return Failed();
    Adopt(handle);
    return true;
}

bool Socket::Bind(U32 address, U16 port) noexcept
{
    const sockaddr_in at = MakeAddress(address, port);
    return ::bind(mHandle, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 || Failed();
}

bool Socket::Connect(U32 address, U16 port) noexcept
{
    const sockaddr_in at = MakeAddress(address, port);
    return ::connect(mHandle, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 || Failed();
}

bool Socket::GetLocalAddress(U32* address, U16* port) noexcept
{
    sockaddr_in at{};
    socklen_t length = sizeof(at);
    if (::getsockname(mHandle, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return Failed();
    if (address)
        *address = at.sin_addr.s_addr;
    if (port)
        *port = ntohs(at.sin_port);
    return true;
}

S32 Socket::Send(const void* data, U32 length) noexcept
{
    return Count(::send(mHandle, data, length, MSG_NOSIGNAL));
}

S32 Socket::Receive(void* buffer, U32 size) noexcept
{
    return Count(::recv(mHandle, buffer, size, 0));
}

S32 Socket::SendTo(const void* data, U32 length, U32 address, U16 port) noexcept
{
    const sockaddr_in at = MakeAddress(address, port);
    return Count(
        ::sendto(mHandle, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&at), sizeof(at)));
}

S32 Socket::ReceiveFrom(void* buffer, U32 size, U32* address, U16* port) noexcept
{
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    const S32 got = Count(::recvfrom(mHandle, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length));
    if (got >= 0)
    {
        if (address)
            *address = from.sin_addr.s_addr;
        if (port)
            *port = ntohs(from.sin_port);
    }
    return got;
}

bool Socket::SetOption(int level, int name, int value) noexcept
{
    return ::setsockopt(mHandle, level, name, &value, sizeof(value)) == 0 || Failed();
}

bool Socket::GetOption(int level, int name, int* value) noexcept
{
    socklen_t length = sizeof(*value);
    return ::getsockopt(mHandle, level, name, value, &length) == 0 || Failed();
}

bool Socket::SetNonBlocking(bool nonBlocking) noexcept
{
    const int flags = ::fcntl(mHandle, F_GETFL, 0);
    if (flags < 0)
        return Failed();
    return ::fcntl(mHandle, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 || Failed();
}

bool StreamSocket::Open() noexcept
{
    return OpenKind(SOCK_STREAM);
}

bool StreamSocket::Listen(int backlog) noexcept
{
    return ::listen(GetHandle(), backlog) == 0 || Failed();
}

bool StreamSocket::Accept(StreamSocket& connection) noexcept
{
    const int handle = ::accept4(GetHandle(), nullptr, nullptr, SOCK_CLOEXEC);
    if (handle < 0)
        return Failed();
    connection.Adopt(handle);
    return true;
}

bool DatagramSocket::Open() noexcept
{
    return OpenKind(SOCK_DGRAM);
}

const char* IpAddress::ToText() noexcept
{
    in_addr address;
    address.s_addr = mAddress;
    if (!inet_ntop(AF_INET, &address, mText, sizeof(mText)))
        mText[0] = 0;
    return mText;
}

bool HostEntry::LookUp(const char* name) noexcept
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    mLookupError = getaddrinfo(name, nullptr, &hints, &found);
    if (mLookupError != 0 || !found)
    {
        mFailed = true;
        return false;
    }
    mAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    StrCopy(mHostName, found->ai_canonname ? found->ai_canonname : name, sizeof(mHostName));
    freeaddrinfo(found);
    in_addr address;
    address.s_addr = mAddress;
    inet_ntop(AF_INET, &address, mAddressText, sizeof(mAddressText));
    mFailed = false;
    return true;
}

bool HostEntry::FromText(const char* text) noexcept
{
    mFailed = true;
    mAddressText[0] = 0;
    mHostName[0] = 0;
    if (!text || !*text)
        return false;
    bool hasLetter = false;
    for (const char* at = text; *at; ++at)
        if ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z'))
            hasLetter = true;
    if (hasLetter)
        return LookUp(text);
    in_addr address;
    // The broadcast address is refused, as the classic reader could not tell it from an error.
    if (inet_pton(AF_INET, text, &address) != 1 || address.s_addr == INADDR_NONE)
        return false;
    mAddress = address.s_addr;
    inet_ntop(AF_INET, &address, mAddressText, sizeof(mAddressText));
    mFailed = false;
    return true;
}

bool HostEntry::FromLocalHost() noexcept
{
    char name[360];
    if (gethostname(name, sizeof(name) - 1) != 0)
    {
        mFailed = true;
        return false;
    }
    name[sizeof(name) - 1] = 0;
    return LookUp(name);
}
} // namespace Vorn
