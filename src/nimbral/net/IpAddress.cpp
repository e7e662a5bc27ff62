/*
 * Holds an IPv4 or IPv6 address with its port as a platform socket address, and converts it from
 * and to text, raw bytes and host lookups. The socket address lives in a block, either inside the
 * object or allocated when it doesn't fit. Two copies of its content are kept beside it: the port
 * in network order and the address bytes in reverse. Code that changes the address in the block
 * must therefore end in RebuildRawBytes, and a port change goes through SetPort. The family
 * decides the block's size and layout, so it is set before anything is parsed or copied in.
 */
#include "nimbral/net/IpAddress.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/platform/SocketAddress.hpp"

#include "vorn/base/FormatString.hpp"
#include "vorn/net/Socket.hpp"

#include <cstring>

namespace nimbral
{
namespace
{

// An IPv4 range: the prefix in host order and the number of leading bits that must match.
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
    // A length of 0 is handled apart because shifting 32 bits by 32 is undefined. Length 12 gives
    // the mask 0xFFF00000, so 0xAC140101 reduces to 0xAC100000 and falls in that range.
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
        // Checking after each digit keeps the value from overflowing on long texts: it never
        // exceeds 655359.
        if (value > 65535)
            return -1;
    }
    return value;
}
} // namespace

IpAddress::IpAddress() noexcept
{
    // SetFamily(IPV4) without its general steps (every packet makes several of these): a new block
    // holds the zero address, whose raw bytes are four zeros.
    const U32 size = platform::SocketAddressBlockSize(false);
    // FreeBlock tells the two cases apart by comparing the pointer with the inline block.
    mBlock = size <= INLINE_BLOCK_BYTES ? mInlineBlock : static_cast<U8*>(AllocateBytes(size));
    if (!mBlock)
        return;
    platform::InitSocketAddress(mBlock, false);
    for (U32 i = 0; i < 4; ++i)
        mRawBytes[i] = 0;
    mRawBytes.SetCount(4);
}

IpAddress::IpAddress(const IpAddress& other) noexcept
{
    *this = other;
}

// Copies the block's content, not its pointer, since each address owns its block and the pointer
// may lead into the other object itself.
IpAddress& IpAddress::operator=(const IpAddress& other) noexcept
{
    if (this == &other)
        return *this;
    // A block of the same family is reused; otherwise SetFamily provides one of the right size
    // before the copy.
    if (other.mFamily != mFamily || !mBlock)
        SetFamily(other.mFamily);
    if (mBlock && other.mBlock)
    {
        std::memcpy(mBlock, other.mBlock, platform::SocketAddressBlockSize(mFamily == IPV6));
        mPort = other.mPort;
        mRawBytes = other.mRawBytes;
    }
    else
    {
        mPort = other.mPort;
        RebuildRawBytes();
    }
    return *this;
}

IpAddress::IpAddress(const char* address, U16 port, Family family) noexcept
{
    // Comes first because the text is parsed only into an existing block, by the rules of its
    // family.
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
    FreeBlock();
}

void IpAddress::FreeBlock() noexcept
{
    if (mBlock != mInlineBlock)
        FreeBytes(mBlock);
    // A null block is what makes SetFamily create a new one.
    mBlock = nullptr;
}

// Setting the family the address already has keeps address and port. A change drops the block, and
// the new one starts with port 0.
void IpAddress::SetFamily(Family family) noexcept
{
    if (family != mFamily && mBlock)
        FreeBlock();
    mFamily = family;
    if (!mBlock)
    {
        const U32 size = platform::SocketAddressBlockSize(family == IPV6);
        mBlock = size <= INLINE_BLOCK_BYTES ? mInlineBlock : static_cast<U8*>(AllocateBytes(size));
        if (mBlock)
            platform::InitSocketAddress(mBlock, family == IPV6);
        mPort = 0;
    }
    RebuildRawBytes();
}

// A null text leaves the address as it is and still sets the port.
void IpAddress::SetAddressText(const char* text, U16 port) noexcept
{
    if (text && mBlock)
        platform::ParseSocketAddress(mBlock, mFamily == IPV6, text);
    SetPort(port);
    RebuildRawBytes();
}

void IpAddress::FromText(const char* text) noexcept
{
    if (!text)
        return;
    U16 port = GetPort();
    char host[64];
    // IPv6 text has colons of its own, so only IPv4 text is split into host and port.
    const char* colon = mFamily == IPV4 ? std::strchr(text, ':') : nullptr;
    if (colon)
    {
        const S32 parsed = ParsePort(colon + 1);
        // A port that doesn't parse keeps the one the address had: ":70000" or a bare ":" changes
        // only the host part.
        if (parsed >= 0)
            port = U16(parsed);
        // A host part longer than 63 characters is cut to leave room for the terminator.
        const size_t length =
            size_t(colon - text) < sizeof(host) - 1 ? size_t(colon - text) : sizeof(host) - 1;
        std::memcpy(host, text, length);
        host[length] = 0;
        SetAddressText(host, port);
    }
    else
        SetAddressText(text, port);
}

// Looks the host name up and takes the address found. If the lookup fails, address and port both
// stay as they were.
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
    // The port is applied after FromText, which sees only the looked-up address and not the text
    // after the colon.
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

// Takes the address in network order and returns 1 when it was stored, or 0 for an IPv6 address or
// one without a block.
S32 IpAddress::SetIPv4(U32 networkOrder) noexcept
{
    if (mFamily != IPV4 || !mBlock)
        return 0;
    std::memcpy(platform::SocketAddressBytes(mBlock, false), &networkOrder, 4);
    RebuildRawBytes();
    return 1;
}

void IpAddress::SetBroadcast() noexcept
{
    // Only IPv4 gets a broadcast address here; an IPv6 address keeps its value.
    if (mFamily == IPV4)
        SetIPv4(0xFFFFFFFF);
    else
        RebuildRawBytes();
}

void IpAddress::SetLoopback() noexcept
{
    // The platform's constant is in host order, while SetIPv4 takes network order.
    if (mFamily == IPV4)
        SetIPv4(platform::HostToNetwork32(platform::LOOPBACK_IPV4));
    else if (mBlock)
    {
        platform::SetIPv6Loopback(mBlock);
        RebuildRawBytes();
    }
}

// The port is stored twice, in the member and in the block, both in network order. Without a block
// the member alone takes it.
void IpAddress::SetPort(U16 port) noexcept
{
    mPort = platform::HostToNetwork16(port);
    if (mBlock)
        platform::SetSocketAddressPort(mBlock, mFamily == IPV6, mPort);
}

// The number of bytes read follows this object's family, so that family must already match the
// address passed in.
void IpAddress::FromSockAddr(const sockaddr* address) noexcept
{
    if (!address || !mBlock)
        return;
    std::memcpy(mBlock, address, platform::SocketAddressLength(mFamily == IPV6));
    // The copy brought its own port along, so the member is read back from the block to agree with
    // it.
    mPort = platform::GetSocketAddressPort(mBlock, mFamily == IPV6);
    RebuildRawBytes();
}

// The inverse of RebuildRawBytes: bytes[0] becomes the last byte of the address. With fewer bytes
// than the family needs, the leading ones keep their values, so two bytes for IPv4 set only
// address[3] and address[2].
void IpAddress::FromRawBytes(const U8* bytes, U32 count) noexcept
{
    if (!mBlock)
        return;
    U8* address = platform::SocketAddressBytes(mBlock, mFamily == IPV6);
    const U32 size = mFamily == IPV4 ? 4 : 16;
    for (U32 i = 0; i < size && i < count; ++i)
        address[size - 1 - i] = bytes[i];
    RebuildRawBytes();
}

U16 IpAddress::GetPort() const noexcept
{
    return platform::NetworkToHost16(mPort);
}

const sockaddr* IpAddress::GetSockAddr() const noexcept
{
    return reinterpret_cast<const sockaddr*>(mBlock);
}

U32 IpAddress::GetSockAddrLength() const noexcept
{
    return platform::SocketAddressLength(mFamily == IPV6);
}

// The result is in network order and must be converted before it is compared with the ranges. It
// is 0 for IPv6 or without a block.
U32 IpAddress::GetIPv4() const noexcept
{
    if (mFamily != IPV4 || !mBlock)
        return 0;
    U32 networkOrder;
    std::memcpy(&networkOrder, platform::SocketAddressBytes(mBlock, false), 4);
    return networkOrder;
}

// IPv6 counts as set whatever its value; IPv4 does when it is not zero. The port plays no part.
bool IpAddress::IsSet() const noexcept
{
    return mFamily == IPV6 || GetIPv4() != 0;
}

Vorn::String IpAddress::ToString(bool withPort) const noexcept
{
    if (!mBlock)
        return Vorn::String();
    char address[platform::ADDRESS_TEXT_ROOM];
    platform::SocketAddressText(mBlock, mFamily == IPV6, address);
    // The longest port text, ":65535", takes seven bytes with its terminator.
    char port[8] = {};
    if (withPort)
        Vorn::FormatString(port, sizeof(port), ":%u", U32(GetPort()));
    char text[platform::ADDRESS_TEXT_ROOM + 8];
    Vorn::FormatString(text, sizeof(text), "%s%s", address, port);
    return Vorn::String(text);
}

void IpAddress::RebuildRawBytes() noexcept
{
    if (!mBlock)
    {
        mRawBytes.SetCount(0);
        return;
    }
    const U8* address = platform::SocketAddressBytes(mBlock, mFamily == IPV6);
    const U32 size = mFamily == IPV4 ? 4 : 16;
    // Stored last byte first: address bytes 1, 2, 3, 4 become 4, 3, 2, 1.
    for (U32 i = 0; i < size; ++i)
        mRawBytes[i] = address[size - 1 - i];
    mRawBytes.SetCount(size);
}

// Only the special ranges refuse an address, so private network ones pass. The description points
// to a constant text that the caller must not free.
bool IpAddress::IsValid(const IpAddress& address, const char** description) noexcept
{
    const U32 host = platform::NetworkToHost32(address.GetIPv4());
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
    // Answered before the table, because GetIPv4 gives 0 for IPv6 and that would match the first
    // range.
    if (mFamily == IPV6)
        return true;
    const U32 host = platform::NetworkToHost32(GetIPv4());
    for (const Range& range : kRanges)
        if (InRange(host, range))
            return false;
    return true;
}

IpAddress IpAddress::GetLocalAddress() noexcept
{
    // The first address of the name that is usable, else the first one.
    struct Choice
    {
        IpAddress first;
        IpAddress chosen;
        bool any = false;
        bool usable = false;
    } choice;
    const auto consider = [](void* context, const void* socketAddress) noexcept
    {
        Choice& choice = *static_cast<Choice*>(context);
        IpAddress candidate;
        candidate.FromSockAddr(static_cast<const sockaddr*>(socketAddress));
        // The first address is kept before it is checked, so a host with nothing but a loopback
        // address still gets a result.
        if (!choice.any)
        {
            choice.first = candidate;
            choice.any = true;
        }
        if (!IsValid(candidate, nullptr))
            return false;
        choice.chosen = candidate;
        choice.usable = true;
        return true;
    };
    IpAddress result;
    // Without any address the result is the zero address of a new object.
    if (!platform::VisitLocalHostAddresses(consider, &choice) || !choice.any)
        return result;
    result = choice.usable ? choice.chosen : choice.first;
    // The socket address visited may carry a port, which is no part of the local address.
    result.SetPort(0);
    return result;
}

EResult IpAddress::GetMacAddress(U8 out[6]) noexcept
{
    struct Search
    {
        U8* out;
        bool found = false;
    } search{out};
    const auto take = [](void* context, const U8* address, U32 length) noexcept
    {
        Search& search = *static_cast<Search*>(context);
        // Hardware addresses of other lengths are passed over, as are those of six zeros. The
        // output is written only when one is accepted.
        if (length != 6 || !IsNonZeroMac(address))
            return false;
        std::memcpy(search.out, address, 6);
        search.found = true;
        return true;
    };
    if (!platform::VisitHardwareAddresses(take, &search))
        return EResult::Failed;
    // A visit can succeed without an acceptable address, which also counts as a failure.
    return search.found ? EResult::Ok : EResult::Failed;
}

bool IpAddress::IsNonZeroMac(const U8 mac[6]) noexcept
{
    for (int i = 0; i < 6; ++i)
        if (mac[i])
            return true;
    return false;
}
} // namespace nimbral
