#pragma once

// The bases of the game's player and voice chatter descriptions. Data containers the game derives
// from and registers on every peer; one thread at a time uses each.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// The base of every player description: the player's GUID, which is its identity (two
// descriptors with the same GUID bytes name the same player). The game derives its own players
// from it and registers them on every peer.
class PlayerDescriptor : public DataContainerOf<PlayerDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerDescriptor, "nimbral::sonvel::PlayerDescriptor", DataContainer)

    auto Members() noexcept { return std::tie(guid); }
    bool IsSamePlayer(const PlayerDescriptor& other) const noexcept { return guid == other.guid; }

    ByteVectorMember guid{this};
};

// The base of every voice chatter description: a 64-bit value that is the chatter's identity
// across machines (two descriptors with equal values name the same chatter). The game may derive
// its own chatters from it.
class ChatterDescriptor : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(ChatterDescriptor, "nimbral::sonvel::ChatterDescriptor", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override { value.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override
    {
        value.CopyFrom(static_cast<const ChatterDescriptor&>(other).value);
    }
    virtual bool IsEqual(const ChatterDescriptor& other) const noexcept { return value.Get() == other.value.Get(); }

    UInt64Member value{this};
};

// A fresh value for a new chatter descriptor: the reading of the monotonic high-resolution clock.
U64 GenerateChatterDescriptorValue() noexcept;
} // namespace nimbral::sonvel
