#pragma once

// The session protocol as its tests see it: a factory with every protocol class registered, the
// current factory while it lives, and a walk that sets every member of a container (nested
// records, array elements and referenced containers included) to a value off its default.
#include "nimbral/data/ArrayMember.hpp"
#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/protocol/AddressMember.hpp"
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <string>
#include <vector>

namespace nimbral::Testing
{
class ProtocolFactory
{
public:
    ProtocolFactory()
    {
        ObjectFactory::SetCurrent(&factory);
        sonvel::RegisterSessionClasses(factory);
        sonvel::RegisterPlayerClasses(factory);
        sonvel::RegisterSecureKeyClass(factory);
        sonvel::RegisterPeerDescriptorClass(factory);
    }
    ~ProtocolFactory()
    {
        ObjectFactory::SetCurrent(nullptr);
        factory.Clear();
    }
    ProtocolFactory(const ProtocolFactory&) = delete;
    ProtocolFactory& operator=(const ProtocolFactory&) = delete;

    static std::vector<const DynamicType*> Classes()
    {
        U32 count = 0;
        const DynamicType* const* types = sonvel::GetProtocolClasses(count);
        return std::vector<const DynamicType*>(types, types + count);
    }
    static U32 IdOf(const DynamicType& type) { return type.GetEntry(type.GetDepth() - 1).GetId(); }

    // Instances of protocol classes the factory still holds.
    U32 LiveCount()
    {
        U32 live = 0;
        for (const DynamicType* type : Classes())
            live += factory.GetLiveCount(IdOf(*type));
        return live;
    }

    DataContainer* Create(const DynamicType& type)
    {
        return static_cast<DataContainer*>(factory.Create(IdOf(type)));
    }

    ObjectFactory factory;
};

// Sets each member it visits to a value of its own (the seed and the member's place make it
// differ from the default and from other members): packed values large enough to take their
// long forms, texts, GUIDs, addresses, reason ids; arrays get two elements and references a
// container of the first protocol class of their base, which the walk then fills in turn.
class ProtocolFillVisitor : public DataVisitor
{
public:
    explicit ProtocolFillVisitor(U32 seed = 1) : DataVisitor(TouchedMask()), mSeed(seed) {}

protected:
    void OnMember(DataMember& member, U32, bool) noexcept override
    {
        const U32 n = mSeed * 1000 + GetCount();
        if (auto* value = dynamic_cast<UInt32Member*>(&member))
            value->Set(70000 + n);
        else if (auto* value = dynamic_cast<UInt64Member*>(&member))
            value->Set(0x100000000ull * (n + 1) + n);
        else if (auto* value = dynamic_cast<CompressedUInt8Member*>(&member))
            value->Set(U8(16 + n % 200));
        else if (auto* value = dynamic_cast<BoolMember*>(&member))
            value->Set(true);
        else if (auto* value = dynamic_cast<TextMember*>(&member))
            value->Set(("text " + std::to_string(n)).c_str());
        else if (auto* value = dynamic_cast<ByteVectorMember*>(&member))
        {
            const std::string bytes = "guid-" + std::to_string(n) + "-0123456789abcdef";
            value->Set(reinterpret_cast<const U8*>(bytes.data()), U32(bytes.size()));
        }
        else if (auto* value = dynamic_cast<NameIdMember*>(&member))
            value->Set(NameId("KICKED"));
        else if (auto* value = dynamic_cast<AddressMember*>(&member))
            value->Set(IpAddress("192.168.1.20", U16(3000 + n % 1000)));
        else if (auto* array = dynamic_cast<ArrayMemberBase*>(&member))
        {
            if (array->GetCount() == 0)
                array->Resize(2);
        }
        else if (auto* reference = dynamic_cast<ContainerRefMember*>(&member))
            FillReference(*reference);
    }

private:
    static void FillReference(ContainerRefMember& reference) noexcept
    {
        for (const DynamicType* type : ProtocolFactory::Classes())
        {
            if (!type->Contains(reference.GetBase()) || !reference.GetFactory())
                continue;
            TypedObject* made = reference.GetFactory()->Create(ProtocolFactory::IdOf(*type));
            if (made)
            {
                reference.Set(static_cast<DataContainer*>(made));
                reference.GetFactory()->Destroy(made);
            }
            return;
        }
    }

    U32 mSeed;
};

// The bits a stream holds from the position to its write position, as '0' and '1'.
inline std::string StreamBits(const BitStream& stream, U32 from = 0)
{
    std::string bits;
    for (U32 i = from; i < stream.GetWritePosition(); ++i)
        bits += (stream.GetData()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return bits;
}
} // namespace nimbral::Testing
