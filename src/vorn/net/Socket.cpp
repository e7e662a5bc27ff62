/*
 * Wraps the platform's socket calls around one owned descriptor and turns host names and dotted
 * texts into addresses. Both Open methods go through OpenKind to Adopt, which is also how Accept
 * fills its connection, so ownership starts in one place and ends in Close. The calls pass
 * mLastSystemError down for the platform to fill. HostEntry ends in LookUp for names and reads
 * dotted texts itself.
 */
#include "vorn/net/Socket.hpp"

namespace Vorn
{
// Closes the descriptor held before, so the handle passed in must not be the one already held. A
// negative handle leaves the socket closed.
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
    Platform::CloseSocket(mHandle);
    // Forgetting the number makes a second Close, such as the destructor's, do nothing; the system
    // may have given that number to another descriptor by then.
    mHandle = -1;
    mClosed = true;
    return true;
}

bool Socket::OpenKind(Platform::SocketKind kind) noexcept
{
    // The old descriptor goes before the new one is tried, so a failed open leaves the socket
    // closed.
    Close();
    const int handle = Platform::OpenSocket(kind, mLastSystemError);
    if (handle < 0)
        return false;
    Adopt(handle);
    return true;
}

// Like the calls below, this does not ask IsOpen first: an unopened socket passes -1 down.
bool Socket::Bind(U32 address, U16 port) noexcept
{
    return Platform::BindSocket(mHandle, address, port, mLastSystemError);
}

bool Socket::Connect(U32 address, U16 port) noexcept
{
    return Platform::ConnectSocket(mHandle, address, port, mLastSystemError);
}

bool Socket::GetLocalAddress(U32* address, U16* port) noexcept
{
    U32 boundAddress = 0;
    U16 boundPort = 0;
    if (!Platform::GetSocketName(mHandle, boundAddress, boundPort, mLastSystemError))
        return false;
    // Either pointer may be null, and on failure neither target is written.
    if (address)
        *address = boundAddress;
    if (port)
        *port = boundPort;
    return true;
}

// The count goes back as the platform gave it, with no loop for a remainder, so callers that need
// everything sent compare it with the length.
S32 Socket::Send(const void* data, U32 length) noexcept
{
    return S32(Platform::SendSocket(mHandle, data, length, mLastSystemError));
}

S32 Socket::Receive(void* buffer, U32 size) noexcept
{
    return S32(Platform::ReceiveSocket(mHandle, buffer, size, mLastSystemError));
}

S32 Socket::SendTo(const void* data, U32 length, U32 address, U16 port) noexcept
{
    return S32(Platform::SendSocketTo(mHandle, data, length, address, port, mLastSystemError));
}

S32 Socket::ReceiveFrom(void* buffer, U32 size, U32* address, U16* port) noexcept
{
    U32 fromAddress = 0;
    U16 fromPort = 0;
    const S32 got =
        S32(Platform::ReceiveSocketFrom(mHandle, buffer, size, fromAddress, fromPort, mLastSystemError));
    // An answer of 0 still carries a sender; only a negative one leaves the caller's address and
    // port untouched.
    if (got >= 0)
    {
        if (address)
            *address = fromAddress;
        if (port)
            *port = fromPort;
    }
    return got;
}

bool Socket::SetOption(int level, int name, int value) noexcept
{
    return Platform::SetSocketOption(mHandle, level, name, value, mLastSystemError);
}

// The value pointer is dereferenced and must not be null.
bool Socket::GetOption(int level, int name, int* value) noexcept
{
    return Platform::GetSocketOption(mHandle, level, name, *value, mLastSystemError);
}

bool Socket::SetNonBlocking(bool nonBlocking) noexcept
{
    return Platform::SetSocketNonBlocking(mHandle, nonBlocking, mLastSystemError);
}

bool StreamSocket::Open() noexcept
{
    return OpenKind(Platform::SocketKind::STREAM);
}

bool StreamSocket::Listen(int backlog) noexcept
{
    return Platform::ListenSocket(GetHandle(), backlog, mLastSystemError);
}

// On failure the other socket keeps what it held, and the error is kept in the listening socket.
bool StreamSocket::Accept(StreamSocket& connection) noexcept
{
    const int handle = Platform::AcceptSocket(GetHandle(), mLastSystemError);
    if (handle < 0)
        return false;
    connection.Adopt(handle);
    return true;
}

bool DatagramSocket::Open() noexcept
{
    return OpenKind(Platform::SocketKind::DATAGRAM);
}

const char* IpAddress::ToText() noexcept
{
    Platform::AddressToText(mAddress, mText, sizeof(mText));
    return mText;
}

bool HostEntry::LookUp(const char* name) noexcept
{
    mLookupError = Platform::LookUpHost(name, mAddress, mHostName, sizeof(mHostName));
    if (mLookupError != 0)
    {
        mFailed = true;
        return false;
    }
    Platform::AddressToText(mAddress, mAddressText, sizeof(mAddressText));
    mFailed = false;
    return true;
}

bool HostEntry::FromText(const char* text) noexcept
{
    // Marked failed first, so that the early returns below need not do it. A failed dotted text
    // leaves the old address in place, so callers ask HasFailed before using it.
    mFailed = true;
    mAddressText[0] = 0;
    mHostName[0] = 0;
    if (!text || !*text)
        return false;
    bool hasLetter = false;
    for (const char* at = text; *at; ++at)
        if ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z'))
            hasLetter = true;
    // One letter is enough to choose the lookup, and only a lookup sets the error GetLookupError
    // returns.
    if (hasLetter)
        return LookUp(text);
    U32 address = 0;
    // The broadcast address is refused, as the classic reader could not tell it from an error.
    if (!Platform::TextToAddress(text, address) || address == Platform::BROADCAST_ADDRESS)
        return false;
    mAddress = address;
    Platform::AddressToText(mAddress, mAddressText, sizeof(mAddressText));
    mFailed = false;
    return true;
}

bool HostEntry::FromLocalHost() noexcept
{
    char name[360];
    if (!Platform::GetHostName(name, sizeof(name)))
    {
        mFailed = true;
        return false;
    }
    return LookUp(name);
}
} // namespace Vorn
