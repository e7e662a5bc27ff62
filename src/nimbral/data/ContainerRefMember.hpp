#pragma once

// A data member that holds at most one container of a class under a declared base, made and
// destroyed by the factory, so that a received reference is rebuilt by type id. The member owns the
// container it holds and is used by the thread that uses its own container.

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"

namespace nimbral
{
// Holds at most one data container of a class derived from a declared base (an attachment class,
// a descriptor class), made and destroyed by the factory, so that a received reference is rebuilt
// by type id. The factory is the one that made the member's container, else the current one.
// Stream form: the sentinel, then the held class's 32-bit type id (0xFFFFFFFF when empty); the
// held container's members follow in the walk. A peer can never plant a class outside the base:
// an id the factory does not know, or a class outside the base, fails the read and leaves the
// member as it was.
class ContainerRefMember : public DataMember
{
public:
    ContainerRefMember(DataContainer* owner, const DynamicType& base,
                       ObjectFactory* factory = ObjectFactory::GetDefault()) noexcept
        : DataMember(owner), mBase(base), mFactory(factory)
    {
    }
    ~ContainerRefMember() override { Reset(); }
    // The held container is owned: a reference is copied by Set or CopyFrom, never assigned.
    ContainerRefMember& operator=(const ContainerRefMember&) = delete;

    // Null empties the member. A container of the held class is copied into the held one (only
    // its changed members are touched); one of another class of the base is copied into a new
    // container of its class, which replaces the held one. Failed, nothing changed, for a class
    // outside the base or one the factory cannot make.
    EResult Set(const DataContainer* container) noexcept;
    EResult CopyFrom(const ContainerRefMember& other) noexcept { return Set(other.mHeld); }
    DataContainer* Get() const noexcept { return mHeld; }
    U32 GetTypeId() const noexcept { return mTypeId; }
    // The held class's type name; null when empty.
    const char* GetTypeName() const noexcept { return mTypeName; }
    const DynamicType& GetBase() const noexcept { return mBase; }
    ObjectFactory* GetFactory() const noexcept { return mFactory; }

    // Destroys the held container (the member is not touched).
    void Reset() noexcept override;
    // The member itself, then the held container's members.
    void Accept(DataVisitor& visitor) noexcept override;
    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    bool IsOfBase(const TypedObject& object) const noexcept;
    // A new container of the class registered under the id; null (and nothing left behind) when the
    // factory does not know the id or makes something outside the base.
    DataContainer* Make(U32 typeId) noexcept;
    void Hold(DataContainer* container, U32 typeId) noexcept;

    const DynamicType& mBase;
    ObjectFactory* mFactory;
    U32 mTypeId = NameId::NONE;
    const char* mTypeName = nullptr;
    DataContainer* mHeld = nullptr;
};
} // namespace nimbral
