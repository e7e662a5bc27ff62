#pragma once

// An object's replication mode as a data member. Used as its container is.

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/sonvel/descriptors/ReplicationMode.hpp"

namespace nimbral::sonvel
{
// An object's replication mode as a data member. Stream form: the 3-bit mode code, then for the
// codes that name a peer the mode peer as a compressed unsigned 32-bit value.
class ReplicationModeMember : public DataMember
{
public:
    explicit ReplicationModeMember(DataContainer* owner = nullptr) noexcept : DataMember(owner)
    {
        SetTouched(true);
    }

    void Set(const ReplicationMode& mode) noexcept;
    const ReplicationMode& Get() const noexcept { return mMode; }

    void CopyFrom(const ReplicationModeMember& other) noexcept { Set(other.Get()); }

    bool Serialize(BitStream& stream) const noexcept override;
    // Codes 5 to 7 read as the empty mode; a short read changes nothing.
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    ReplicationMode mMode;
};
} // namespace nimbral::sonvel
