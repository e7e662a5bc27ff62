#pragma once

// The description every replicated object carries, which games derive from and register with the
// engine's factory. A data container; the object keeps its own, and copies travel in events.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// The description every replicated object carries: its type, its GUID, its group and a 64-bit value
// for the game. It travels with the object's creation and discovery, and games derive their own
// descriptors from it and register them with the engine's factory. Members in visiting order: type
// (32 bits), GUID (compressed count and bytes), group (32 bits), value (presence bit and 64 bits).
class ObjectDescriptor : public DataContainerOf<ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectDescriptor, "nimbral::sonvel::ObjectDescriptor", DataContainer)

    // The group an object joins unless it names another.
    static const NameId& DefaultGroup() noexcept;

    ObjectDescriptor() noexcept;
    ~ObjectDescriptor() override = default;

    // Assign copies the members of another descriptor that differ, touching each one copied.
    auto Members() noexcept { return std::tie(mType, mGuid, mGroup, mValue); }
    void Assign(const ObjectDescriptor& other) noexcept { AssignFrom(other); }
    // The descriptor format the object managers read; 2 for both descriptor classes.
    virtual U32 GetFormat() const noexcept { return 2; }
    // Given the descriptor of a peer's creation for the same GUID: TAKE_LOCAL_MASTER keeps the local
    // object, GIVE_WAY hands the master role to the sender, BY_VERSIONS weighs versions and times.
    enum ConflictDecision : U32
    {
        TAKE_LOCAL_MASTER = 0,
        GIVE_WAY = 1,
        BY_VERSIONS = 2,
    };
    virtual U32 ResolveMasterConflict(const ObjectDescriptor&) const noexcept { return BY_VERSIONS; }
    // '-- "type".guid-in-hex. "group".value'.
    virtual Vorn::String Describe() const noexcept;

    const NameId& GetObjectType() const noexcept { return mType.Get(); }
    void SetObjectType(const NameId& type) noexcept { mType.Set(type); }
    const ByteVectorMember& GetGuid() const noexcept { return mGuid; }
    // More than 255 bytes are refused.
    bool SetGuid(const U8* bytes, U32 count) noexcept { return mGuid.Set(bytes, count); }
    const NameId& GetGroup() const noexcept { return mGroup.Get(); }
    void SetGroup(const NameId& group) noexcept { mGroup.Set(group); }
    U64 GetValue() const noexcept { return mValue.Get(); }
    void SetValue(U64 value) noexcept { mValue.Set(value); }

    NameIdMember& TypeMember() noexcept { return mType; }
    ByteVectorMember& GuidMember() noexcept { return mGuid; }
    NameIdMember& GroupMember() noexcept { return mGroup; }
    OptionalUInt64Member& ValueMember() noexcept { return mValue; }

protected:
    // The first four fields of the description.
    void DescribeBase(Vorn::String& text) const noexcept;

private:
    NameIdMember mType{this};
    ByteVectorMember mGuid{this};
    NameIdMember mGroup{this};
    OptionalUInt64Member mValue{this};
};
} // namespace nimbral::sonvel
