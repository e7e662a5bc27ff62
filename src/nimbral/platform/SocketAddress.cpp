/*
 * Wraps the system's IPv4 and IPv6 socket addresses as raw byte blocks and lists the machine's own
 * addresses. A block is sized by SocketAddressBlockSize and set up by InitSocketAddress, then its
 * address and port are filled in separately. Each call takes the same ipv6 flag the block was made
 * with, since the family stored in it is not consulted. The two Visit functions pass system-owned
 * entries to a callback until it returns true.
 */
#include "nimbral/platform/SocketAddress.hpp"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbral::platform
{
static_assert(ADDRESS_TEXT_ROOM == INET6_ADDRSTRLEN, "the system's longest address text");

uint32_t SocketAddressBlockSize(bool ipv6) noexcept
{
    return ipv6 ? uint32_t(sizeof(sockaddr_storage)) : uint32_t(sizeof(sockaddr_in));
}

uint32_t SocketAddressLength(bool ipv6) noexcept
{
    // The length of the address proper, not of the block: on Linux an IPv6 block takes 128 bytes
    // but its address 28, while for IPv4 both are 16.
    return ipv6 ? uint32_t(sizeof(sockaddr_in6)) : uint32_t(sizeof(sockaddr_in));
}

void InitSocketAddress(uint8_t* block, bool ipv6) noexcept
{
    // Zeroing the whole block also leaves the port and, for IPv6, the flow and scope fields at 0.
    std::memset(block, 0, SocketAddressBlockSize(ipv6));
    reinterpret_cast<sockaddr*>(block)->sa_family = ipv6 ? AF_INET6 : AF_INET;
}

uint8_t* SocketAddressBytes(uint8_t* block, bool ipv6) noexcept
{
    return ipv6 ? reinterpret_cast<uint8_t*>(&reinterpret_cast<sockaddr_in6*>(block)->sin6_addr)
                : reinterpret_cast<uint8_t*>(&reinterpret_cast<sockaddr_in*>(block)->sin_addr);
}

const uint8_t* SocketAddressBytes(const uint8_t* block, bool ipv6) noexcept
{
    return SocketAddressBytes(const_cast<uint8_t*>(block), ipv6);
}

bool ParseSocketAddress(uint8_t* block, bool ipv6, const char* text) noexcept
{
    if (ipv6)
    {
        // Parsing into a local keeps the block unchanged when the text is not a valid address.
        // inet_pton returns 1 only on success.
        in6_addr parsed;
        if (inet_pton(AF_INET6, text, &parsed) != 1)
            return false;
        reinterpret_cast<sockaddr_in6*>(block)->sin6_addr = parsed;
        return true;
    }
    in_addr parsed;
    if (inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    reinterpret_cast<sockaddr_in*>(block)->sin_addr = parsed;
    return true;
}

void SetSocketAddressPort(uint8_t* block, bool ipv6, uint16_t port) noexcept
{
    // The port is stored as given, so it must already be in network order: pass 80 through
    // HostToNetwork16 first. GetSocketAddressPort likewise returns it unconverted.
    if (ipv6)
        reinterpret_cast<sockaddr_in6*>(block)->sin6_port = port;
    else
        reinterpret_cast<sockaddr_in*>(block)->sin_port = port;
}

uint16_t GetSocketAddressPort(const uint8_t* block, bool ipv6) noexcept
{
    return ipv6 ? reinterpret_cast<const sockaddr_in6*>(block)->sin6_port
                : reinterpret_cast<const sockaddr_in*>(block)->sin_port;
}

void SetIPv6Loopback(uint8_t* block) noexcept
{
    reinterpret_cast<sockaddr_in6*>(block)->sin6_addr = in6addr_loopback;
}

void SocketAddressText(const uint8_t* block, bool ipv6, char (&text)[ADDRESS_TEXT_ROOM]) noexcept
{
    text[0] = 0;
    if (!inet_ntop(ipv6 ? AF_INET6 : AF_INET, SocketAddressBytes(block, ipv6), text, sizeof(text)))
        text[0] = 0;
}

uint16_t HostToNetwork16(uint16_t value) noexcept
{
    return htons(value);
}

uint32_t HostToNetwork32(uint32_t value) noexcept
{
    return htonl(value);
}

uint16_t NetworkToHost16(uint16_t value) noexcept
{
    return ntohs(value);
}

uint32_t NetworkToHost32(uint32_t value) noexcept
{
    return ntohl(value);
}

bool VisitLocalHostAddresses(SocketAddressVisitor visit, void* context) noexcept
{
    // One byte more than gethostname may write, and zeroed, so the name stays terminated even if
    // it is cut at 256.
    char name[257] = {};
    if (gethostname(name, 256) != 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from repeating each address for every type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return false;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        if (visit(context, entry->ai_addr))
            break;
    // The entries die here, so a visitor must copy any address it wants to keep.
    freeaddrinfo(found);
    return true;
}

bool VisitHardwareAddresses(HardwareAddressVisitor visit, void* context) noexcept
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // An interface entry may have no address at all; those of family AF_PACKET carry the
        // hardware address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // The length goes along because it varies with the kind of link and can be 0.
        if (visit(context, link->sll_addr, link->sll_halen))
            break;
    }
    freeifaddrs(list);
    return true;
}
} // namespace nimbral::platform
