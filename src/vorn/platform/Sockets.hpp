#pragma once

// IPv4 sockets and host names as the system offers them. Vorn's socket objects are built on these
// calls and keep their state (the descriptor, the last error) themselves; a descriptor belongs to
// the socket object that opened or accepted it. Calls on different sockets may run on any threads
// at once. Addresses are in network order, ports in host order. Failures answer false (or -1) and
// give the system's error number in `error`.

#include <cstddef>
#include <cstdint>

namespace Vorn::Platform
{
enum class SocketKind
{
    STREAM,
    DATAGRAM,
};

// The address that stands for every local interface, and the one a bad text used to read as.
constexpr uint32_t ANY_ADDRESS = 0;
constexpr uint32_t BROADCAST_ADDRESS = 0xFFFFFFFFu;

// A descriptor, closed on exec, or -1.
int OpenSocket(SocketKind kind, int& error) noexcept;
void CloseSocket(int socket) noexcept;

bool BindSocket(int socket, uint32_t address, uint16_t port, int& error) noexcept;
bool ConnectSocket(int socket, uint32_t address, uint16_t port, int& error) noexcept;
bool GetSocketName(int socket, uint32_t& address, uint16_t& port, int& error) noexcept;
bool ListenSocket(int socket, int backlog, int& error) noexcept;
// The accepted connection's descriptor, closed on exec, or -1.
int AcceptSocket(int socket, int& error) noexcept;

// Byte counts, or -1. Sending never raises SIGPIPE: writing to a reset peer fails with EPIPE.
long SendSocket(int socket, const void* data, size_t length, int& error) noexcept;
long ReceiveSocket(int socket, void* buffer, size_t size, int& error) noexcept;
long SendSocketTo(int socket, const void* data, size_t length, uint32_t address, uint16_t port,
                  int& error) noexcept;
// The sender's address and port are given when something arrived.
long ReceiveSocketFrom(int socket, void* buffer, size_t size, uint32_t& address, uint16_t& port,
                       int& error) noexcept;

// Options of the system's own numbering (the level and name of setsockopt).
bool SetSocketOption(int socket, int level, int name, int value, int& error) noexcept;
bool GetSocketOption(int socket, int level, int name, int& value, int& error) noexcept;
bool SetSocketNonBlocking(int socket, bool nonBlocking, int& error) noexcept;

// The dotted text of an address; false (and an empty text) when it does not fit.
bool AddressToText(uint32_t address, char* text, size_t size) noexcept;
// Reads a dotted address; false for any other text.
bool TextToAddress(const char* text, uint32_t& address) noexcept;

// Looks an IPv4 host up by name: its first address and its canonical name (the name given when the
// system has none), cut to the room. Answers the resolver's code: 0 when found.
int LookUpHost(const char* name, uint32_t& address, char* canonicalName, size_t room) noexcept;
// The machine's host name, cut to the room and always terminated; false when it cannot be read.
bool GetHostName(char* name, size_t room) noexcept;
} // namespace Vorn::Platform
