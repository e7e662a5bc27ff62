/*
 * Keeps a container that the factory made, together with the type id needed to give it back. Set
 * copies a local container in, and Deserialize makes an empty one by id, whose members the walk
 * then fills. Both build the replacement through Make before Hold releases the old one, so a
 * failure to make it leaves the member unchanged.
 */
#include "nimbral/data/ContainerRefMember.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral
{
bool ContainerRefMember::IsOfBase(const TypedObject& object) const noexcept
{
    return IsA<DataContainer>(object) && object.GetType().Contains(mBase);
}

DataContainer* ContainerRefMember::Make(U32 typeId) noexcept
{
    if (!mFactory)
        return nullptr;
    TypedObject* made = mFactory->Create(typeId);
    if (!made)
        return nullptr;
    // The id has to match exactly, since it is the one later passed to DestroyAs.
    if (!IsOfBase(*made) || GetMostDerivedTypeId(*made) != typeId)
    {
        mFactory->DestroyAs(typeId, made);
        return nullptr;
    }
    return static_cast<DataContainer*>(made);
}

void ContainerRefMember::Hold(DataContainer* container, U32 typeId) noexcept
{
    // This destroys the held container, so the argument must not be that same container.
    Reset();
    mHeld = container;
    mTypeId = container ? typeId : NameId::NONE;
    mTypeName = container ? container->GetType().GetName() : nullptr;
}

void ContainerRefMember::Reset() noexcept
{
    // By the id kept here: the factory may have let the container go already at its own end.
    if (mHeld && mFactory)
        mFactory->DestroyAs(mTypeId, mHeld);
    mHeld = nullptr;
    mTypeId = NameId::NONE;
    mTypeName = nullptr;
}

EResult ContainerRefMember::Set(const DataContainer* container) noexcept
{
    if (!container)
    {
        if (mHeld)
        {
            Reset();
            Touch();
        }
        return EResult::Ok;
    }
    if (container == mHeld)
        return EResult::Ok;
    if (!IsOfBase(*container))
        return EResult::Failed;
    const U32 typeId = GetMostDerivedTypeId(*container);
    if (mHeld && typeId == mTypeId)
    {
        mHeld->AssignFrom(*container);
        return EResult::Ok;
    }
    DataContainer* made = Make(typeId);
    if (!made)
        return EResult::Failed;
    // Copied before Hold runs, so the source may even lie inside the container about to be
    // destroyed.
    made->AssignFrom(*container);
    Hold(made, typeId);
    Touch();
    return EResult::Ok;
}

void ContainerRefMember::Accept(DataVisitor& visitor) noexcept
{
    visitor.Visit(*this);
    // Read after the visit, because a read may just have replaced or emptied the held container.
    if (mHeld)
        mHeld->Accept(visitor);
}

bool ContainerRefMember::Serialize(BitStream& stream) const noexcept
{
    if (U64(stream.GetCapacityBits()) - stream.GetWritePosition() < 40)
        return false;
    stream.WriteU8(DATA_SENTINEL);
    return stream.WriteU32(mTypeId);
}

EResult ContainerRefMember::Deserialize(BitStream& stream) noexcept
{
    U8 sentinel = 0;
    U32 typeId = 0;
    if (!stream.ReadU8(sentinel) || !stream.ReadU32(typeId))
        return EResult::Failed;
    // The held container stays and the walk overwrites its members; an empty member that reads the
    // empty id also ends here.
    if (typeId == mTypeId)
        return EResult::Ok;
    if (typeId == NameId::NONE)
    {
        Reset();
        return EResult::Ok;
    }
    DataContainer* made = Make(typeId);
    if (!made)
        return EResult::Failed;
    Hold(made, typeId);
    return EResult::Ok;
}
} // namespace nimbral
