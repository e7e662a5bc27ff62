#include "nimbral/sonvel/descriptors/ReplicationModeMember.hpp"

#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
void ReplicationModeMember::Set(const ReplicationMode& mode) noexcept
{
    if (mode.mode == mMode.mode && mode.peer == mMode.peer)
        return;
    mMode = mode;
    Touch();
}

bool ReplicationModeMember::Serialize(BitStream& stream) const noexcept
{
    const U32 code = ReplicationMode::ToCode(mMode.mode);
    const U8 bits = U8(code);
    if (!stream.WriteBits(&bits, 3))
        return false;
    if (!ReplicationMode::CarriesPeer(code))
        return true;
    return stream.WriteCompressedU32(U32(mMode.peer));
}

EResult ReplicationModeMember::Deserialize(BitStream& stream) noexcept
{
    U8 code = 0;
    if (!stream.ReadBits(&code, 3))
        return EResult::Failed;
    S32 peer = -1;
    if (ReplicationMode::CarriesPeer(code))
    {
        U32 value = 0;
        if (!stream.ReadCompressedU32(value))
            return EResult::Failed;
        peer = S32(value);
    }
    mMode.mode = ReplicationMode::FromCode(code);
    mMode.peer = peer;
    return EResult::Ok;
}
} // namespace nimbral::sonvel
