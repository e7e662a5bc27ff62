#include "nimbral/net/IpAddress.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include "vorn/base/FormatString.hpp"
#include "vorn/net/Socket.hpp"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbral
{
namespace
{
constexpr U32 kBlockSize4 = sizeof(sockaddr_in);
constexpr U32 kBlockSize6 = sizeof(sockaddr_storage); // 128 bytes

struct Range
{
    U32 prefix;
    U32 length;
    const char* description;
    bool special; // refused as a usable local address
    bool isPrivate;
};

// Ranges not reachable from outside; the special ones also make an address unusable. No range is
// permitted as a public address.
const Range kRanges[] = {
    {0x00000000, 8, "0.0.0.0/8 - This host on this network, RFC 1122", true, false},
    {0x0A000000, 8, "10.0.0.0/8 - Private network, RFC 1918", false, true},
    {0x64400000, 10, "100.64.0.0/10 - Reserved for carrier grade NAT, RFC 6598", true, false},
    {0x7F000000, 8, "127.0.0.0/8 - Loopback", true, false},
    {0xA9FE0000, 16, "169.254.0.0/16 - Link local or ZeroConf, RFC 3927", true, false},
    {0xAC100000, 12, "172.16.0.0/12 -  Private network, RFC 1918", false, true},
    {0xC0A80000, 16, "192.168.0.0/16 - Private network, RFC 1918", false, true},
    {0xE0000000, 4, "224.0.0.0/4 - Multicast", true, false},
};

bool InRange(U32 hostOrder, const Range& range) noexcept
{
    const U32 mask = range.length ? ~U32(0) << (32 - range.length) : 0;
    return (hostOrder & mask) == range.prefix;
}

// A decimal port text in 0..65535, or -1.
S32 ParsePort(const char* text) noexcept
{
    if (!*text)
        return -1;
    S32 value = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
        if (value > 65535)
            return -1;
    }
    return value;
}
} // namespace

IpAddress::IpAddress() noexcept
{
    SetFamily(IPV4);
}

IpAddress::IpAddress(const IpAddress& other) noexcept
{
    SetFamily(other.mFamily);
    *this = other;
}

IpAddress& IpAddress::operator=(const IpAddress& other) noexcept
{
    if (this == &other)
        return *this;
    SetFamily(other.mFamily);
    if (mBlock && other.mBlock)
        std::memcpy(mBlock, other.mBlock, mFamily == IPV4 ? kBlockSize4 : kBlockSize6);
    mPort = other.mPort;
    RebuildRawBytes();
    return *this;
}

IpAddress::IpAddress(const char* address, U16 port, Family family) noexcept
{
    SetFamily(family);
    SetAddressText(address, port);
}

IpAddress::IpAddress(const char* text, Family family) noexcept
{
    SetFamily(family);
    FromText(text);
}

IpAddress::~IpAddress()
{
    FreeBytes(mBlock);
}

void IpAddress::SetFamily(Family family) noexcept
{
    if (family != mFamily && mBlock)
    {
        FreeBytes(mBlock);
        mBlock = nullptr;
    }
    mFamily = family;
    if (!mBlock)
    {
        const U32 size = family == IPV4 ? kBlockSize4 : kBlockSize6;
        mBlock = static_cast<U8*>(AllocateBytes(size));
        if (mBlock)
        {
            std::memset(mBlock, 0, size);
            reinterpret_cast<sockaddr*>(mBlock)->sa_family = family == IPV4 ? AF_INET : AF_INET6;
        }
        mPort = 0;
        mRawBytes.Reserve(family == IPV4 ? 4 : 16);
    }
    RebuildRawBytes();
}

void IpAddress::SetAddressText(const char* text, U16 port) noexcept
{
    if (text && mBlock)
    {
        if (mFamily == IPV4)
        {
            in_addr parsed;
            if (inet_pton(AF_INET, text, &parsed) == 1)
                reinterpret_cast<sockaddr_in*>(mBlock)->sin_addr = parsed;
        }
        else
        {
            in6_addr parsed;
            if (inet_pton(AF_INET6, text, &parsed) == 1)
                reinterpret_cast<sockaddr_in6*>(mBlock)->sin6_addr = parsed;
        }
    }
    SetPort(port);
    RebuildRawBytes();
}

void IpAddress::FromText(const char* text) noexcept
{
    if (!text)
        return;
    U16 port = GetPort();
    char host[64];
    const char* colon = mFamily == IPV4 ? std::strchr(text, ':') : nullptr;
    if (colon)
    {
        const S32 parsed = ParsePort(colon + 1);
        if (parsed >= 0)
            port = U16(parsed);
        const size_t length =
            size_t(colon - text) < sizeof(host) - 1 ? size_t(colon - text) : sizeof(host) - 1;
        std::memcpy(host, text, length);
        host[length] = 0;
        SetAddressText(host, port);
    }
    else
        SetAddressText(text, port);
}

void IpAddress::FromHostText(const char* text) noexcept
{
    if (!text)
        return;
    char host[256];
    const char* colon = std::strchr(text, ':');
    const size_t hostLength = colon ? size_t(colon - text) : std::strlen(text);
    const size_t length = hostLength < sizeof(host) - 1 ? hostLength : sizeof(host) - 1;
    std::memcpy(host, text, length);
    host[length] = 0;
    Vorn::HostEntry entry;
    if (!entry.FromText(host))
        return;
    FromText(entry.GetAddressText());
    if (colon)
    {
        const S32 parsed = ParsePort(colon + 1);
        if (parsed >= 0)
            SetPort(U16(parsed));
    }
}

void IpAddress::SetToLocalHost() noexcept
{
    Vorn::HostEntry entry;
    if (entry.FromLocalHost())
        FromText(entry.GetAddressText());
}

S32 IpAddress::SetIPv4(U32 networkOrder) noexcept
{
    if (mFamily != IPV4 || !mBlock)
        return 0;
    reinterpret_cast<sockaddr_in*>(mBlock)->sin_addr.s_addr = networkOrder;
    RebuildRawBytes();
    return 1;
}

void IpAddress::SetBroadcast() noexcept
{
    if (mFamily == IPV4)
        SetIPv4(0xFFFFFFFF);
    else
        RebuildRawBytes();
}

void IpAddress::SetLoopback() noexcept
{
    if (mFamily == IPV4)
        SetIPv4(htonl(INADDR_LOOPBACK));
    else if (mBlock)
    {
        reinterpret_cast<sockaddr_in6*>(mBlock)->sin6_addr = in6addr_loopback;
        RebuildRawBytes();
    }
}

void IpAddress::SetPort(U16 port) noexcept
{
    mPort = htons(port);
    if (!mBlock)
        return;
    if (mFamily == IPV4)
        reinterpret_cast<sockaddr_in*>(mBlock)->sin_port = mPort;
    else
        reinterpret_cast<sockaddr_in6*>(mBlock)->sin6_port = mPort;
}

void IpAddress::FromSockAddr(const sockaddr* address) noexcept
{
    if (!address || !mBlock)
        return;
    if (mFamily == IPV4)
    {
        std::memcpy(mBlock, address, kBlockSize4);
        mPort = reinterpret_cast<sockaddr_in*>(mBlock)->sin_port;
    }
    else
    {
        std::memcpy(mBlock, address, sizeof(sockaddr_in6));
        mPort = reinterpret_cast<sockaddr_in6*>(mBlock)->sin6_port;
    }
    RebuildRawBytes();
}

void IpAddress::FromRawBytes(const ByteVector& bytes) noexcept
{
    if (!mBlock)
        return;
    U8* address = mFamily == IPV4
                      ? reinterpret_cast<U8*>(&reinterpret_cast<sockaddr_in*>(mBlock)->sin_addr)
                      : reinterpret_cast<U8*>(&reinterpret_cast<sockaddr_in6*>(mBlock)->sin6_addr);
    const U32 size = mFamily == IPV4 ? 4 : 16;
    for (U32 i = 0; i < size && i < bytes.Count(); ++i)
        address[size - 1 - i] = bytes[i];
    RebuildRawBytes();
}

U16 IpAddress::GetPort() const noexcept
{
    return ntohs(mPort);
}

const sockaddr* IpAddress::GetSockAddr() const noexcept
{
    return reinterpret_cast<const sockaddr*>(mBlock);
}

U32 IpAddress::GetSockAddrLength() const noexcept
{
    return mFamily == IPV4 ? kBlockSize4 : U32(sizeof(sockaddr_in6));
}

U32 IpAddress::GetIPv4() const noexcept
{
    if (mFamily != IPV4 || !mBlock)
        return 0;
    return reinterpret_cast<const sockaddr_in*>(mBlock)->sin_addr.s_addr;
}

bool IpAddress::IsSet() const noexcept
{
    return mFamily == IPV6 || GetIPv4() != 0;
}

Vorn::String IpAddress::ToString(bool withPort) const noexcept
{
    if (!mBlock)
        return Vorn::String();
    char address[INET6_ADDRSTRLEN] = {};
    if (mFamily == IPV4)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(mBlock)->sin_addr, address, sizeof(address));
    else
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(mBlock)->sin6_addr, address,
                  sizeof(address));
    char port[8] = {};
    if (withPort)
        Vorn::FormatString(port, sizeof(port), ":%u", U32(GetPort()));
    char text[INET6_ADDRSTRLEN + 8];
    Vorn::FormatString(text, sizeof(text), "%s%s", address, port);
    return Vorn::String(text);
}

void IpAddress::RebuildRawBytes() noexcept
{
    mRawBytes.Clear();
    if (!mBlock)
        return;
    const U8* address =
        mFamily == IPV4 ? reinterpret_cast<const U8*>(&reinterpret_cast<sockaddr_in*>(mBlock)->sin_addr)
                        : reinterpret_cast<const U8*>(&reinterpret_cast<sockaddr_in6*>(mBlock)->sin6_addr);
    const U32 size = mFamily == IPV4 ? 4 : 16;
    for (U32 i = size; i > 0; --i)
        mRawBytes.PushBack(address[i - 1]);
}

bool IpAddress::IsValid(const IpAddress& address, const char** description) noexcept
{
    const U32 host = ntohl(address.GetIPv4());
    for (const Range& range : kRanges)
        if (range.special && InRange(host, range))
        {
            if (description)
                *description = range.description;
            return false;
        }
    if (description)
        *description = "Valid";
    return true;
}

bool IpAddress::IsPublic() const noexcept
{
    if (mFamily == IPV6)
        return true;
    const U32 host = ntohl(GetIPv4());
    for (const Range& range : kRanges)
        if (InRange(host, range))
            return false;
    return true;
}

IpAddress IpAddress::GetLocalAddress() noexcept
{
    IpAddress result;
    char name[257] = {};
    if (gethostname(name, 256) != 0)
        return result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return result;
    const addrinfo* chosen = found;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
    {
        IpAddress candidate;
        candidate.FromSockAddr(entry->ai_addr);
        if (IsValid(candidate, nullptr))
        {
            chosen = entry;
            break;
        }
    }
    result.FromSockAddr(chosen->ai_addr);
    result.SetPort(0);
    freeaddrinfo(found);
    return result;
}

EResult IpAddress::GetMacAddress(U8 out[6]) noexcept
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return EResult::Failed;
    EResult result = EResult::Failed;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen == 6 && IsNonZeroMac(link->sll_addr))
        {
            std::memcpy(out, link->sll_addr, 6);
            result = EResult::Ok;
            break;
        }
    }
    freeifaddrs(list);
    return result;
}

bool IpAddress::IsNonZeroMac(const U8 mac[6]) noexcept
{
    for (int i = 0; i < 6; ++i)
        if (mac[i])
            return true;
    return false;
}
} // namespace nimbral
