/*
 * Each free function here builds a visitor, sends it through the container's Accept, then reads
 * the mask, count or result it gathered. Accept cannot be stopped midway, so the reading and
 * writing visitors remember a failure in mResult and pass over the members that follow.
 */
#include "nimbral/data/DataContainer.hpp"

#include "nimbral/stream/BitStream.hpp"

#include <cstring>

namespace nimbral
{
U32 GetMostDerivedTypeId(const TypedObject& object) noexcept
{
    const DynamicType& type = object.GetType();
    // A type of depth 0 has no last entry, so it gets NONE instead of an index below zero.
    return type.GetDepth() ? type.GetEntry(type.GetDepth() - 1).GetId() : NameId::NONE;
}

ClearTouchDataVisitor::ClearTouchDataVisitor() noexcept : DataVisitor(TouchedMask()) {}

void ClearTouchDataVisitor::OnMember(DataMember& member, U32, bool) noexcept
{
    member.SetTouched(false);
}

RemoteTouchDataVisitor::RemoteTouchDataVisitor(U8* written, bool clear) noexcept
    : DataVisitor(TouchedMask()), mWritten(written), mClear(clear)
{
}

void RemoteTouchDataVisitor::OnMember(DataMember& member, U32, bool) noexcept
{
    // Later changes of the member set this byte and no longer the container's flag, so the byte
    // must live as long as the member points at it.
    member.SetWrittenFlag(mWritten);
    if (mClear)
        member.SetTouched(false);
}

void TouchDataVisitor::OnMember(DataMember& member, U32, bool selected) noexcept
{
    if (selected)
        member.Touch();
}

void RetrieveTouchedDataVisitor::OnMember(DataMember& member, U32 slot, bool) noexcept
{
    if (member.IsTouched())
        mMask.Set(slot, true);
}

void SerializeDataVisitor::OnMember(DataMember& member, U32, bool selected) noexcept
{
    // Testing mResult before Serialize keeps a small later member from being written after one
    // that did not fit, which would shift everything the reader expects.
    if (selected && mResult.HasSucceeded() && !member.Serialize(mStream))
        mResult = EResult::Failed;
}

void DeserializeDataVisitor::OnMember(DataMember& member, U32, bool selected) noexcept
{
    if (mResult.HasFailed() || !selected)
        return;
    const EResult result = member.Deserialize(mStream);
    if (result.HasFailed())
    {
        mResult = result;
        return;
    }
    // Reached only after a good read. Members read before a failure keep their new values and
    // flags.
    member.Touch();
}

EResult CopyDataContainer(DataContainer& destination, const DataContainer& source) noexcept
{
    // AssignFrom relies on its caller for this check, as it may cast the source to its own class.
    if (GetMostDerivedTypeId(destination) != GetMostDerivedTypeId(source))
        return EResult::Failed;
    destination.AssignFrom(source);
    // Touching comes after AssignFrom, since assigning a member can copy the source's flag over
    // its own.
    TouchDataVisitor visitor(TouchedMask(TouchedMask::CAPACITY, true));
    destination.Accept(visitor);
    return visitor.GetResult();
}

EResult CopyTouchedData(DataContainer& destination, const DataContainer& source) noexcept
{
    RetrieveTouchedDataVisitor retrieve(TouchedMask(TouchedMask::CAPACITY, false));
    // Accept is not const, but this visitor only reads the members' flags.
    const_cast<DataContainer&>(source).Accept(retrieve);
    TouchedMask mask = retrieve.GetMask();
    // A walk of 8 members leaves a mask of size 8; one of 300 keeps the full capacity.
    if (retrieve.GetCount() >= 1 && retrieve.GetCount() <= mask.GetSize())
        mask.SetSizeOnly(retrieve.GetCount());
    destination.AssignFrom(source);
    TouchDataVisitor touch(mask);
    destination.Accept(touch);
    return EResult::Ok;
}

EResult SerializeDataContainer(DataContainer& container, BitStream& stream) noexcept
{
    SerializeDataVisitor visitor(TouchedMask(TouchedMask::CAPACITY, true), stream);
    container.Accept(visitor);
    return visitor.GetResult();
}

EResult DeserializeDataContainer(DataContainer& container, BitStream& stream) noexcept
{
    DeserializeDataVisitor visitor(TouchedMask(TouchedMask::CAPACITY, true), stream);
    container.Accept(visitor);
    return visitor.GetResult();
}

bool AreDataContainersEqual(DataContainer& first, DataContainer& second) noexcept
{
    if (GetMostDerivedTypeId(first) != GetMostDerivedTypeId(second))
        return false;
    constexpr U32 BYTES = 8192;
    BitStream a(BYTES);
    BitStream b(BYTES);
    SerializeDataContainer(first, a);
    SerializeDataContainer(second, b);
    const U32 bits = a.GetWritePosition();
    if (bits != b.GetWritePosition())
        return false;
    if (std::memcmp(a.GetData(), b.GetData(), bits / 8) != 0)
        return false;
    const U32 rest = bits % 8;
    if (rest == 0)
        return true;
    // With 43 bits, 5 whole bytes were compared and 3 bits remain: 0xFF << 5, cut to a byte, is
    // 0xE0, the top three bits, because the stream fills bytes from the high end.
    const U8 high = U8(0xFF << (8 - rest));
    return (a.GetData()[bits / 8] & high) == (b.GetData()[bits / 8] & high);
}
} // namespace nimbral
