#pragma once

// The bottom of the library's socket code and its only door to the system's sockets: a small
// portable error set with fixed texts, one stateless primitive per socket call (failures land in
// an out-parameter, nothing throws or logs), a bounded handle set for waits, the IPv4 socket
// address the TCP socket keeps, and host lookup. The websocket layer's TCP socket and TLS stream
// call them; any thread may, one thread at a time per handle.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

namespace avuservices
{

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

enum SocketError : int32_t
{
    SocketNoError = 0,
    SocketWouldBlock = 1,
    SocketInProgress = 2,
    SocketAlready = 3,
    SocketNotSocket = 4,
    SocketInvalid = 5,
    SocketDestinationRequired = 6,
    SocketMessageSize = 7,
    SocketProtocolType = 8,
    SocketNoProtocolOption = 9,
    SocketProtocolNotSupported = 10,
    SocketOperationNotSupported = 11,
    SocketFamilyNotSupported = 12,
    SocketAddressInUse = 13,
    SocketAddressNotAvailable = 14,
    SocketNetworkDown = 15,
    SocketNetworkUnreachable = 16,
    SocketNetworkReset = 17,
    SocketConnectionAborted = 18,
    SocketConnectionReset = 19,
    SocketNoBuffers = 20,
    SocketIsConnected = 21,
    SocketNotConnected = 22,
    SocketTimedOut = 23,
    SocketConnectionRefused = 24,
    SocketHostDown = 25,
    SocketHostUnreachable = 26,
    SocketTooManyFiles = 27,
    SocketUnknownError = 28,
};

// The error for an `errno` value (0 gives 0, an unlisted value 28).
SocketError mapSocketError(int osError);
// The lookup code for a `getaddrinfo`/`getnameinfo` result (see HostAddress).
int32_t mapHostLookupError(int lookupResult);
// "No error." ... "Unknown error"; "Unknown error code" outside the set.
const char* socketErrorText(int32_t error);

// Up to 64 handles for `socketSelect`; adding a present handle or a 65th does nothing.
class SocketSet
{
public:
    static constexpr size_t kCapacity = 64;

    void clear() noexcept { m_count = 0; }
    void add(SocketHandle handle) noexcept;
    void remove(SocketHandle handle) noexcept;
    bool contains(SocketHandle handle) const noexcept;
    size_t size() const noexcept { return m_count; }
    SocketHandle at(size_t index) const noexcept { return m_handles[index]; }

private:
    size_t m_count = 0;
    SocketHandle m_handles[kCapacity] = {};
};

// An IPv4 socket address followed by room for its dotted text. Family 0 means no address.
struct SocketAddress
{
    SocketAddress() noexcept;
    SocketAddress(uint32_t hostOrderAddress, uint16_t port) noexcept;
    // Resolves `host` (see HostAddress); family 0 when it cannot be resolved.
    SocketAddress(const char* host, uint16_t port);

    uint16_t getPort() const noexcept { return ntohs(address.sin_port); }
    bool isEmpty() const noexcept { return address.sin_family == 0 || address.sin_addr.s_addr == 0; }
    // Writes the dotted text of the address into `text` (empty when it cannot be written).
    const char* writeText() noexcept;

    sockaddr_in address;
    char text[16];
};

// A host name or dotted address turned into an IPv4 address. `lookupError` is 0 once resolved.
class HostAddress
{
public:
    static constexpr size_t kNameLength = 359;

    explicit HostAddress(const char* host);
    // The local machine.
    HostAddress();

    // The official name; for a numeric host, one reverse lookup on first use.
    const char* getName();
    // Dotted text of the address, in this object.
    const char* getAddressText();

    uint32_t address = 0; // network order
    int32_t lookupError = 0;

private:
    void resolve(const char* host);

    char m_name[kNameLength + 1] = {};
    char m_text[16] = {};
};

// True when no character is alphabetic (the empty text included).
bool isNumericHost(const char* text) noexcept;

bool socketCreateTcp(SocketHandle& out, SocketError& err);
int socketClose(SocketHandle& s);
bool socketBind(uint16_t port, SocketAddress& local, SocketHandle s, SocketError& err);
bool socketListen(int backlog, SocketHandle s, SocketError& err);
bool socketAccept(sockaddr_in* peer, SocketHandle s, SocketHandle& out, SocketError& err);
// Refuses an empty target (family or address 0) with `err` untouched.
bool socketConnect(const SocketAddress& target, SocketAddress& peer, SocketHandle s, SocketError& err);
// Never raises SIGPIPE: a write to a reset peer fails with "Connection reset by peer.".
int socketSend(const char* data, int length, SocketHandle s, SocketError& err);
int socketReceive(char* buffer, int size, SocketHandle s, SocketError& err);
// One send or receive for a transport that keeps its error state apart (the TLS stream's socket
// BIO): the system's result, -1 on failure, with `retry` telling that the call would have blocked
// or was interrupted and may be made again. Sending never raises SIGPIPE.
int socketSendOnce(const char* data, int length, SocketHandle s, bool& retry);
int socketReceiveOnce(char* buffer, int size, SocketHandle s, bool& retry);
bool socketSetBlocking(bool blocking, SocketHandle s, SocketError& err);
int socketBytesAvailable(SocketHandle s, SocketError& err);
bool socketPendingError(SocketHandle s, int& value, SocketError& err);
bool socketSetReuseAddress(bool on, SocketHandle s, SocketError& err);
bool socketGetReuseAddress(SocketHandle s, SocketError& err);
bool socketSetSendBufferSize(int bytes, SocketHandle s, SocketError& err);
int socketGetSendBufferSize(SocketHandle s, SocketError& err);
bool socketSetReceiveBufferSize(int bytes, SocketHandle s, SocketError& err);
int socketGetReceiveBufferSize(SocketHandle s, SocketError& err);
// `delay` true keeps Nagle's delay (TCP_NODELAY 0).
bool socketSetDelay(bool delay, SocketHandle s, SocketError& err);
bool socketGetDelay(SocketHandle s);
bool socketGetLinger(SocketHandle s);
uint16_t socketGetLingerTime(SocketHandle s);
// Both write only when the value changes.
bool socketSetLinger(bool on, SocketHandle s, SocketError& err);
bool socketSetLingerTime(uint16_t seconds, SocketHandle s, SocketError& err);

// Milliseconds to a poll time-out: 0xFFFFFFFF waits without limit (-1), larger values are capped.
int selectTimeout(uint32_t timeoutMs) noexcept;
// Waits for any handle of the given sets; on return each set holds only the handles ready for its
// condition. A time-out with no set given fails with 23.
bool socketSelect(SocketSet* read, SocketSet* write, SocketSet* error, uint32_t timeoutMs, SocketError& err);
bool socketSelectOne(bool* readable, bool* writable, bool* failed, SocketHandle s, uint32_t timeoutMs,
                     SocketError& err);

} // namespace avuservices
