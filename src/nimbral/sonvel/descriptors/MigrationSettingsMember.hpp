#pragma once

// An object's migration settings as a data member. Used as its container is.

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/sonvel/descriptors/MigrationSettings.hpp"

namespace nimbral::sonvel
{
// An object's migration settings as a data member. Stream form, 10 bits: the give mode (2 bits),
// its auto-accept switch (1), the acquire mode (2), the replace mode (2), its auto-accept switch
// (1), the resolve mode (2).
class MigrationSettingsMember : public DataMember
{
public:
    static constexpr U32 BITS = 10;

    explicit MigrationSettingsMember(DataContainer* owner = nullptr) noexcept : DataMember(owner)
    {
        SetTouched(true);
    }

    void Set(const MigrationSettings& settings) noexcept;
    const MigrationSettings& Get() const noexcept { return mSettings; }

    void CopyFrom(const MigrationSettingsMember& other) noexcept { Set(other.Get()); }

    bool Serialize(BitStream& stream) const noexcept override;
    // A short read leaves the settings unchanged; the reader takes every mode code as it comes.
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    MigrationSettings mSettings;
};
} // namespace nimbral::sonvel
