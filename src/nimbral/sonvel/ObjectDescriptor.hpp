#pragma once

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/data/DataContainer.hpp"

namespace nimbral::sonvel
{
// The base of every replicated object's description: where the object lives, what it is and the
// key that names it to the game. Games derive their descriptors from it and register them with the
// engine's factory.
class ObjectDescriptor : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectDescriptor, "nimbral::sonvel::ObjectDescriptor", DataContainer)

    void Accept(DataVisitor&) noexcept override {}
    void AssignFrom(const DataContainer& other) noexcept override
    {
        const auto& source = static_cast<const ObjectDescriptor&>(other);
        sessionRefId = source.sessionRefId;
        objectRefId = source.objectRefId;
        objectType = source.objectType;
        classId = source.classId;
        key = source.key;
    }

    S32 sessionRefId = -1;
    S32 objectRefId = -1;
    U32 objectType = 0;
    U32 classId = 0;
    ByteVector key;
};
} // namespace nimbral::sonvel
