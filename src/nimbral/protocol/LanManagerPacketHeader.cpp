/*
 * Fills, writes and checks the fixed 26-byte header of a LAN datagram. The sending constructor
 * takes version, platform and build from the local library, NetSerialize writes the members, and
 * NetDeserialize reads them back in the same order, so the two must change together and with
 * SIZE_IN_BITS. Reading stops at the first field that fails, and the members behind that field
 * keep their earlier values. The helpers at the top turn a refusal into a log line and a Failed
 * result.
 */
#include "nimbral/protocol/LanManagerPacketHeader.hpp"

#include "nimbral/base/Crc.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral
{
namespace
{
constexpr S32 LAN_HEADER_LOG_LEVEL = 4;

// "LanManagerPacketHeader::NetDeserialize <what>" with the local and the packet's value when given.
template <class Value>
EResult RefuseLanHeader(LogContext* context, const char* what, const char* localLabel, Value local,
                        const char* packetLabel, Value packet) noexcept
{
    WriteLogLine(context, LogChannel(LOG_LANMANAGER), LAN_HEADER_LOG_LEVEL,
                 [&](Vorn::String& line)
                 {
                     // Nothing is put between the parts, so each label brings its own opening
                     // parenthesis and spacing and only the closing one is added here.
                     line << "LanManagerPacketHeader::NetDeserialize " << what;
                     if (localLabel)
                         line << localLabel << local << ")" << packetLabel << packet << ")";
                 });
    return EResult::Failed;
}

EResult RefuseLanHeader(LogContext* context, const char* what) noexcept
{
    // U32 only gives the template a type: with a null local label neither value is printed.
    return RefuseLanHeader<U32>(context, what, nullptr, 0, nullptr, 0);
}

// A 32-bit field that must hold the expected value.
EResult ReadLanHeaderWord(LogContext* context, BitStream& stream, U32& value, U32 expected, const char* name,
                          const char* readError, const char* mismatch) noexcept
{
    // Reads straight into the caller's member, so a mismatching value stays there and can be
    // queried after the refusal.
    if (!stream.ReadU32(value))
        return RefuseLanHeader(context, readError);
    if (value != expected)
    {
        // For "build type" with 2 expected and 1 received the line ends "(Local build
        // type2)(Packet build type 1)", a text the tests compare exactly. Both strings live until
        // the call returns, which keeps the CStr pointers valid.
        Vorn::String local("(Local ");
        local << name;
        Vorn::String packet("(Packet ");
        packet << name << " ";
        return RefuseLanHeader(context, mismatch, local.CStr(), expected, packet.CStr(), value);
    }
    return EResult::Ok;
}
} // namespace

// The size is stored unchecked; NetSerialize is where one that does not fit 16 bits is refused.
LanManagerPacketHeader::LanManagerPacketHeader(U32 packetSizeInBits, U64 applicationId) noexcept
    : mApplicationId(applicationId), mMajorVersion(GetVersion().major), mMinorVersion(GetVersion().minor),
      mPlatformType(PLATFORM_TYPE), mBuildType(BUILD_TYPE), mPacketSizeInBits(packetSizeInBits)
{
}

EResult LanManagerPacketHeader::NetSerialize(LogContext*, BitStream& stream) const noexcept
{
    // Both checks come before the first write, so a refusal leaves the stream as it was. With 256
    // bits of capacity, position 48 leaves exactly 208 and passes, while 49 fails.
    if (mPacketSizeInBits > MAX_PACKET_BITS ||
        U64(stream.GetCapacityBits()) - stream.GetWritePosition() < SIZE_IN_BITS)
        return EResult::Failed;
    stream.WriteU64(mApplicationId);
    stream.WriteU32(mMajorVersion);
    stream.WriteU32(mMinorVersion);
    stream.WriteU32(mPlatformType);
    stream.WriteU32(mBuildType);
    // The cast loses nothing because of the limit above; without it 65536 would go out as 0.
    stream.WriteU16(U16(mPacketSizeInBits));
    return EResult::Ok;
}

EResult LanManagerPacketHeader::NetDeserialize(LogContext* context, U32 socketReadSizeInBytes,
                                               U64 localApplicationId, BitStream& stream) noexcept
{
    // Below 26 bytes nothing is read and no member changes.
    if (socketReadSizeInBytes < SIZE_IN_BITS / 8)
        return EResult::Failed;
    if (!stream.ReadU64(mApplicationId))
        return RefuseLanHeader(context, "Read appliocationId error.");
    if (mApplicationId != localApplicationId)
        return RefuseLanHeader(context, "application id mismatch.", "(Local App id", localApplicationId,
                               "(Packet App id ", mApplicationId);
    const Version version = GetVersion();
    EResult result = ReadLanHeaderWord(context, stream, mMajorVersion, version.major, "major version",
                                       "Read major version error.", "major version error.");
    if (result.HasSucceeded())
        result = ReadLanHeaderWord(context, stream, mMinorVersion, version.minor, "minor version",
                                   "Read minor version error.", "minor version error.");
    if (result.HasSucceeded())
        result = ReadLanHeaderWord(context, stream, mPlatformType, PLATFORM_TYPE, "platform type",
                                   "Read platform type error.", "platform type error.");
    if (result.HasSucceeded())
        result = ReadLanHeaderWord(context, stream, mBuildType, BUILD_TYPE, "build type",
                                   "Read build type error.", "build type error.");
    if (result.HasFailed())
        return result;
    // The wire field has 16 bits but the member has 32, so the value goes through a local of the
    // wire's width.
    U16 size = 0;
    if (!stream.ReadU16(size))
        return RefuseLanHeader(context, "Read data size error.");
    mPacketSizeInBits = size;
    // Rounds bits up to whole bytes: 208 gives 26, and 209 to 216 give 27. The sum is done in
    // unsigned int, so 65535 + 7 does not wrap at 16 bits.
    if ((size + 7u) / 8u != socketReadSizeInBytes)
        return RefuseLanHeader(context, "packet size error.", "(socketReadSizeInBytes ",
                               socketReadSizeInBytes, "(m_packetSizeInBits ", U32(size));
    return EResult::Ok;
}
} // namespace nimbral
