#pragma once

// A network endpoint, IPv4 or IPv6 with a port, kept as the system's socket address (a block the
// address owns, filled through nimbral/platform) and as raw bytes for the wire, with the look-ups
// of the local host's address and hardware address. A value that one thread at a time uses; an
// IPv4 address is held without an allocation, since every packet makes and copies several.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/TextUtil.hpp"

#include "vorn/containers/FixedArray.hpp"

struct sockaddr;

namespace nimbral
{
// A network endpoint: an IPv4 or IPv6 address with a port, kept both as the system's socket
// address and as raw bytes (the address octets last first) for the wire.
class IpAddress
{
public:
    enum Family : S32
    {
        IPV4 = 0,
        IPV6 = 1,
    };
    // The address octets, last first: 4 for IPv4, 16 for IPv6.
    using RawBytes = Vorn::FixedArray<U8, 16>;

    IpAddress() noexcept;
    IpAddress(const IpAddress& other) noexcept;
    IpAddress& operator=(const IpAddress& other) noexcept;
    // The address text and a port in host order.
    IpAddress(const char* address, U16 port, Family family = IPV4) noexcept;
    // "address:port" for IPv4 (the port optional), the bare address for IPv6.
    explicit IpAddress(const char* text, Family family = IPV4) noexcept;
    virtual ~IpAddress();

    // A new family gets a fresh zeroed socket address with port 0.
    void SetFamily(Family family) noexcept;
    // A text that does not parse leaves the address; the port is set either way.
    void SetAddressText(const char* text, U16 port) noexcept;
    // IPv4: a colon splits off the port; a port part that is not a decimal in 0..65535 keeps the port.
    void FromText(const char* text) noexcept;
    // Resolves a host name (or a dotted address) with an optional ":port"; a failed look-up changes
    // nothing.
    void FromHostText(const char* text) noexcept;
    void SetToLocalHost() noexcept;
    // IPv4 only, network order; answers 0 for IPv6 (nothing changes), else 1.
    S32 SetIPv4(U32 networkOrder) noexcept;
    void SetBroadcast() noexcept;
    void SetLoopback() noexcept;
    void SetPort(U16 port) noexcept;
    // Copies a socket address of the current family.
    void FromSockAddr(const sockaddr* address) noexcept;
    // The reverse of the raw layout; the port stays.
    void FromRawBytes(const RawBytes& bytes) noexcept { FromRawBytes(bytes.Begin(), bytes.Count()); }
    void FromRawBytes(const U8* bytes, U32 count) noexcept;

    Family GetFamily() const noexcept { return mFamily; }
    U16 GetPort() const noexcept;
    const sockaddr* GetSockAddr() const noexcept;
    U32 GetSockAddrLength() const noexcept;
    // Network order; 0 for IPv6.
    U32 GetIPv4() const noexcept;
    const RawBytes& GetRawBytes() const noexcept { return mRawBytes; }
    bool IsSet() const noexcept;
    Vorn::String ToString(bool withPort = true) const noexcept;

    // False with the description of the first special range that holds the address, else true and
    // "Valid". IPv6 addresses count as 0.0.0.0. The description may be null.
    static bool IsValid(const IpAddress& address, const char** description) noexcept;
    bool IsPublic() const noexcept;

    // The first acceptable IPv4 address of the local host name, port 0; 0.0.0.0 when the look-up fails.
    static IpAddress GetLocalAddress() noexcept;
    // The hardware address of the first adapter that has a non-zero one.
    static EResult GetMacAddress(U8 out[6]) noexcept;
    static bool IsNonZeroMac(const U8 mac[6]) noexcept;

private:
    void RebuildRawBytes() noexcept;
    U8* Block() noexcept { return mBlock; }
    void FreeBlock() noexcept;

    // An IPv4 socket address lies in the object itself; a larger block is allocated.
    static constexpr U32 INLINE_BLOCK_BYTES = 16;

    Family mFamily = IPV4;
    U8* mBlock = nullptr;
    RawBytes mRawBytes;
    U16 mPort = 0; // network order, always equal to the block's
    alignas(8) U8 mInlineBlock[INLINE_BLOCK_BYTES];
};
} // namespace nimbral
