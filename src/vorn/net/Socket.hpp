#pragma once

// Socket objects: an IPv4 stream or datagram socket that owns its system descriptor (closed when
// the object goes) and keeps the last system error, an address with its dotted text, and a host
// looked up by name or text. Each object is used by one thread at a time; different sockets may be
// used by different threads. The system calls are the platform folder's
// (vorn/platform/Sockets.hpp).

#include "vorn/base/Types.hpp"
#include "vorn/platform/Sockets.hpp"

namespace Vorn
{
// The state every socket object keeps: no handle until opened, closed until then.
class Socket
{
public:
    Socket() noexcept = default;
    virtual ~Socket() { mUserValue = 0; }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool IsOpen() const noexcept { return !mClosed && mHandle >= 0; }
    int GetHandle() const noexcept { return mHandle; }
    uintptr_t GetUserValue() const noexcept { return mUserValue; }
    void SetUserValue(uintptr_t value) noexcept { mUserValue = value; }

    // Takes over an open descriptor.
    void Adopt(int handle) noexcept;
    // Closes the descriptor when one is open; answers whether one was.
    bool Close() noexcept;

    // Addresses are IPv4 in network order, ports in host order. Failures answer false (or -1 for
    // the byte counts) and keep the system's error number for GetLastSystemError.
    bool Bind(U32 address, U16 port) noexcept;
    bool Connect(U32 address, U16 port) noexcept;
    bool GetLocalAddress(U32* address, U16* port) noexcept;
    S32 Send(const void* data, U32 length) noexcept;
    S32 Receive(void* buffer, U32 size) noexcept;
    S32 SendTo(const void* data, U32 length, U32 address, U16 port) noexcept;
    S32 ReceiveFrom(void* buffer, U32 size, U32* address, U16* port) noexcept;
    bool SetOption(int level, int name, int value) noexcept;
    bool GetOption(int level, int name, int* value) noexcept;
    bool SetNonBlocking(bool nonBlocking) noexcept;
    int GetLastSystemError() const noexcept { return mLastSystemError; }

protected:
    // Opens a descriptor of the kind (closing one held before).
    bool OpenKind(Platform::SocketKind kind) noexcept;

    int mLastSystemError = 0;

private:
    uintptr_t mUserValue = 0;
    bool mClosed = true;
    int mHandle = -1;
};

// Stream and datagram sockets close their descriptor when destroyed.
class StreamSocket : public Socket
{
public:
    ~StreamSocket() override { Close(); }

    bool Open() noexcept;
    bool Listen(int backlog) noexcept;
    // Hands a waiting connection to the other socket.
    bool Accept(StreamSocket& connection) noexcept;
};

class DatagramSocket : public Socket
{
public:
    ~DatagramSocket() override { Close(); }

    bool Open() noexcept;
};

// An IPv4 address (network order) with its own buffer for the dotted text.
class IpAddress
{
public:
    explicit IpAddress(U32 networkOrder = 0) noexcept : mAddress(networkOrder) {}
    U32 GetAddress() const noexcept { return mAddress; }
    // The dotted text, kept in this object: valid while it lives and not shared with others.
    const char* ToText() noexcept;

private:
    U32 mAddress;
    char mText[16] = {};
};

// A host looked up by name or dotted text.
class HostEntry
{
public:
    // A text with a letter is looked up by name; other texts are read as a dotted address.
    bool FromText(const char* text) noexcept;
    bool FromLocalHost() noexcept;

    bool HasFailed() const noexcept { return mFailed; }
    U32 GetAddress() const noexcept { return mAddress; }
    const char* GetAddressText() const noexcept { return mAddressText; }
    const char* GetHostName() const noexcept { return mHostName; }
    int GetLookupError() const noexcept { return mLookupError; }

private:
    bool LookUp(const char* name) noexcept;

    U32 mAddress = 0;
    char mAddressText[16] = {};
    char mHostName[360] = {};
    int mLookupError = 0;
    bool mFailed = true;
};
} // namespace Vorn
