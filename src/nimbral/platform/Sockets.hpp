#pragma once

// The system's socket calls under Nimbral's socket: opening, binding, options, waits, connections
// and transfers on a descriptor, with socket addresses as the IP address keeps them (a pointer to
// its block and the length the system takes). The socket object owns the descriptor and keeps its
// state (the last error, the statistics, the log); these calls keep none. Calls on one descriptor
// come from the thread that owns the socket. Failures answer false (or -1) and give the system's
// error number in `error`, which the socket maps onto the numbers it stores and logs.

#include <cstddef>
#include <cstdint>

namespace nimbral::platform
{
enum class SocketProtocol
{
    UDP,
    TCP,
};

// Room for any socket address the system hands back.
constexpr uint32_t SOCKET_ADDRESS_ROOM = 128;

// A descriptor of the protocol's socket, closed on exec, or -1.
int OpenSocket(SocketProtocol protocol, int& error) noexcept;
bool CloseSocket(int socket, int& error) noexcept;
bool BindSocket(int socket, const void* address, uint32_t length, int& error) noexcept;
// Fills the address room (at most `length` bytes of it) with the address the socket is bound to.
bool GetSocketName(int socket, void* address, uint32_t length, int& error) noexcept;

// Waits up to the time for what the flags that are not null ask about; answers the system's count
// (1 when ready, 0 on time-out, -1 on failure) and, unless it timed out, sets each flag given to
// whether it holds. A descriptor the system cannot wait on fails with EBADF.
int WaitOnSocket(int socket, bool* readable, bool* writable, bool* exception, int32_t timeoutMilliseconds,
                 int& error) noexcept;

enum class SocketFlag
{
    BROADCAST,
    REUSE_ADDRESS,
};
bool SetSocketFlag(int socket, SocketFlag flag, bool on, int& error) noexcept;
bool SetSocketLinger(int socket, bool enable, uint16_t seconds, int& error) noexcept;
// The receive (or send) buffer size the system holds for the socket.
bool GetSocketBufferSize(int socket, bool receive, int& size, int& error) noexcept;
bool SetSocketBufferSize(int socket, bool receive, int size, int& error) noexcept;
bool SetSocketBlocking(int socket, bool blocking, int& error) noexcept;

// A backlog below 0 takes the system's largest.
bool ListenSocket(int socket, int backlog, int& error) noexcept;
enum class ShutdownDirection
{
    RECEIVE,
    SEND,
    BOTH,
};
bool ShutdownSocket(int socket, ShutdownDirection direction, int& error) noexcept;
bool ConnectSocket(int socket, const void* address, uint32_t length, int& error) noexcept;
// The error a connection in progress ended with (0 for none).
bool GetPendingSocketError(int socket, int& pending, int& error) noexcept;
// The accepted connection's descriptor (closed on exec, blocking as the listener is), or -1; the
// peer's address goes to the room (SOCKET_ADDRESS_ROOM bytes, of which an IPv4 address is used).
int AcceptSocket(int socket, void* peer, int& error) noexcept;

// Byte counts, or -1. Sending never raises SIGPIPE: a peer that went away fails the call.
long SendSocket(int socket, const void* data, size_t size, int& error) noexcept;
long SendSocketTo(int socket, const void* data, size_t size, const void* address, uint32_t length,
                  int& error) noexcept;
// Sends `size` bytes in one call as datagrams of `segment` bytes each (the last may be shorter)
// through the system's UDP segmentation offload: each leaves as its own datagram, with the bytes
// it would carry alone; bytes that fit one segment go as a plain datagram. The byte count, or -1
// when the system refuses (it may not offer the offload) and nothing was sent. The fault below is
// not asked: the caller asks SendToFaultFor about each datagram first.
long SendSocketSegments(int socket, const void* data, size_t size, uint16_t segment, const void* address,
                        uint32_t length, int& error) noexcept;
// Tests make datagrams fail as a system can: the fault answers the error a send-to fails with,
// 0 to send it. Null (the default) sends everything.
using SendToFault = int (*)(const void* data, size_t size) noexcept;
void SetSendToFault(SendToFault fault) noexcept;
// What the fault answers for the datagram (0 without a fault: send it).
int SendToFaultFor(const void* data, size_t size) noexcept;
long ReceiveSocket(int socket, void* buffer, size_t size, int& error) noexcept;
// The sender's address goes to the room (SOCKET_ADDRESS_ROOM bytes).
long ReceiveSocketFrom(int socket, void* buffer, size_t size, void* source, int& error) noexcept;

// Lets the system coalesce datagrams that arrive in a run from one sender (UDP_GRO): a read may
// then give several, all `segment` bytes but the last.
bool SetSocketReceiveOffload(int socket, bool on, int& error) noexcept;
// Reads what waits: one datagram, or a run the system coalesced, whose datagrams are `segment`
// bytes each but the last (0 when it is one datagram). The sender's address goes to the room
// (SOCKET_ADDRESS_ROOM bytes); `truncated` when the buffer was too small for what waited.
long ReceiveSocketRun(int socket, void* buffer, size_t size, void* source, uint16_t& segment, bool& truncated,
                      int& error) noexcept;

// Whether a datagram socket could be bound to the address now (one is opened and closed to see).
bool CanBindDatagramSocket(const void* address, uint32_t length) noexcept;
} // namespace nimbral::platform
