#pragma once

// The header in front of every LAN discovery datagram and its checks. A plain value that the LAN
// manager builds and reads on its own thread.

#include "nimbral/base/EResult.hpp"

namespace nimbral
{
class BitStream;
class LogContext;

// The header in front of every LAN discovery datagram, 208 bits: the application id (64), the
// major and minor version (32 each), the platform and build types (32 each) and the size of the
// whole packet in bits (16). A receiver drops datagrams of other applications, versions,
// platforms and build types, and datagrams whose byte count the size does not give.
class LanManagerPacketHeader
{
public:
    static constexpr U32 SIZE_IN_BITS = 208;
    // The size field's 16 bits: a larger packet could never pass the receiver's size check.
    static constexpr U32 MAX_PACKET_BITS = 0xFFFF;
    static constexpr U32 PLATFORM_TYPE = 3;
    static constexpr U32 BUILD_TYPE = 2;

    // For receiving: every field 0.
    LanManagerPacketHeader() noexcept = default;
    // For sending: the whole packet's size in bits (208 plus the payload's), this library's version
    // and the local platform and build types.
    LanManagerPacketHeader(U32 packetSizeInBits, U64 applicationId) noexcept;
    virtual ~LanManagerPacketHeader() = default;

    static U32 GetSizeInBits() noexcept { return SIZE_IN_BITS; }

    // Failed, writing nothing, for a packet larger than 65535 bits or a stream without room.
    virtual EResult NetSerialize(LogContext* context, BitStream& stream) const noexcept;
    // Reads and checks the fields in order, keeping each value read: Ok when all pass. Every
    // refusal but the first (fewer than 26 bytes read) logs its reason on "lanmanager" at level 4.
    virtual EResult NetDeserialize(LogContext* context, U32 socketReadSizeInBytes, U64 localApplicationId,
                                   BitStream& stream) noexcept;

    U64 GetApplicationId() const noexcept { return mApplicationId; }
    U32 GetMajorVersion() const noexcept { return mMajorVersion; }
    U32 GetMinorVersion() const noexcept { return mMinorVersion; }
    U32 GetPlatformType() const noexcept { return mPlatformType; }
    U32 GetBuildType() const noexcept { return mBuildType; }
    U32 GetPacketSizeInBits() const noexcept { return mPacketSizeInBits; }

private:
    U64 mApplicationId = 0;
    U32 mMajorVersion = 0;
    U32 mMinorVersion = 0;
    U32 mPlatformType = 0;
    U32 mBuildType = 0;
    U32 mPacketSizeInBits = 0;
};
} // namespace nimbral
