/*
 * Empties an array and carries its header to and from a stream; the elements do not pass through
 * here.
 */
#include "nimbral/data/ArrayMember.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral
{
void ArrayMemberBase::Clear() noexcept
{
    if (GetCount() == 0)
        return;
    Touch();
    Resize(0);
}

bool ArrayMemberBase::Serialize(BitStream& stream) const noexcept
{
    const U32 count = GetCount();
    // Tested before the first write, so a refusal leaves no half-written header: 8 sentinel bits
    // and 7 count bits make 15.
    if (count > MAX_COUNT || U64(stream.GetCapacityBits()) - stream.GetWritePosition() < 15)
        return false;
    stream.WriteU8(DATA_SENTINEL);
    const U8 bits = U8(count);
    return stream.WriteBits(&bits, 7);
}

EResult ArrayMemberBase::Deserialize(BitStream& stream) noexcept
{
    U8 sentinel = 0;
    U8 count = 0;
    if (!stream.ReadU8(sentinel) || !stream.ReadBits(&count, 7))
        return EResult::Failed;
    if (count == GetCount())
        return EResult::Ok;
    Touch();
    return Resize(count) ? EResult::Ok : EResult::Failed;
}
} // namespace nimbral
