#pragma once

// The system's socket addresses as Nimbral's IP address keeps them: a block of bytes the address
// owns, which these functions fill and read (family, address bytes, port, text), the byte-order
// conversions of the wire, and what the system knows of the local host: its name's addresses and
// its adapters' hardware addresses. Stateless; any thread may call them on blocks it owns.

#include <cstddef>
#include <cstdint>

namespace nimbral::platform
{
// The block an address of the family keeps: an IPv4 socket address, or for IPv6 room for any
// socket address; and the length of the socket address in it that the system takes.
uint32_t SocketAddressBlockSize(bool ipv6) noexcept;
uint32_t SocketAddressLength(bool ipv6) noexcept;
// Room for the text of any address, terminator included.
constexpr size_t ADDRESS_TEXT_ROOM = 46;

// Zeroes the block and sets its family.
void InitSocketAddress(uint8_t* block, bool ipv6) noexcept;
// The 4 or 16 address bytes inside the block, in network order.
uint8_t* SocketAddressBytes(uint8_t* block, bool ipv6) noexcept;
const uint8_t* SocketAddressBytes(const uint8_t* block, bool ipv6) noexcept;
// Reads a dotted (IPv4) or colon (IPv6) text into the address bytes; false, changing nothing, for
// any other text.
bool ParseSocketAddress(uint8_t* block, bool ipv6, const char* text) noexcept;
// The port in network order.
void SetSocketAddressPort(uint8_t* block, bool ipv6, uint16_t port) noexcept;
uint16_t GetSocketAddressPort(const uint8_t* block, bool ipv6) noexcept;
void SetIPv6Loopback(uint8_t* block) noexcept;
// The address's text, without the port; empty when it cannot be written.
void SocketAddressText(const uint8_t* block, bool ipv6, char (&text)[ADDRESS_TEXT_ROOM]) noexcept;

uint16_t HostToNetwork16(uint16_t value) noexcept;
uint32_t HostToNetwork32(uint32_t value) noexcept;
uint16_t NetworkToHost16(uint16_t value) noexcept;
uint32_t NetworkToHost32(uint32_t value) noexcept;
// 127.0.0.1 in host order.
constexpr uint32_t LOOPBACK_IPV4 = 0x7F000001u;

// Calls visit with each IPv4 socket address the local host name resolves to, in the resolver's
// order, until it answers true; false when the name cannot be read or resolves to nothing.
using SocketAddressVisitor = bool (*)(void* context, const void* socketAddress);
bool VisitLocalHostAddresses(SocketAddressVisitor visit, void* context) noexcept;
// Calls visit with the hardware address of each adapter that has one, in the system's order,
// until it answers true; false when the adapters cannot be listed.
using HardwareAddressVisitor = bool (*)(void* context, const uint8_t* address, uint32_t length);
bool VisitHardwareAddresses(HardwareAddressVisitor visit, void* context) noexcept;
} // namespace nimbral::platform
