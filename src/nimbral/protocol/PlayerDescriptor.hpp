#pragma once

#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// The base of every player description: the player's key.
class PlayerDescriptor : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerDescriptor, "nimbral::sonvel::PlayerDescriptor", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override { key.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override
    {
        const auto& source = static_cast<const PlayerDescriptor&>(other);
        key.Set(source.key.GetData(), source.key.GetCount());
    }

    ByteVectorMember key{this};
};

// The base of every voice chatter description.
class ChatterDescriptor : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(ChatterDescriptor, "nimbral::sonvel::ChatterDescriptor", DataContainer)

    void Accept(DataVisitor&) noexcept override {}
    void AssignFrom(const DataContainer&) noexcept override {}
    virtual bool IsEqual(const ChatterDescriptor& other) const noexcept { return &other == this; }
};
} // namespace nimbral::sonvel
