#include "nimbral/sonvel/descriptors/MigrationSettingsMember.hpp"

#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
void MigrationSettingsMember::Set(const MigrationSettings& settings) noexcept
{
    if (settings == mSettings)
        return;
    mSettings = settings;
    Touch();
}

bool MigrationSettingsMember::Serialize(BitStream& stream) const noexcept
{
    const MigrationSettings& s = mSettings;
    const U16 word = U16(MigrationSettings::ToCode(s.GetGiveMasterRole()) << 8 |
                         U32(s.GetAutoAcceptGiveMasterRole()) << 7 |
                         MigrationSettings::ToCode(s.GetAcquireMasterRole()) << 5 |
                         MigrationSettings::ToCode(s.GetReplaceGoneMaster()) << 3 |
                         U32(s.GetAutoAcceptReplaceGoneMasterStatus()) << 2 |
                         MigrationSettings::ToCode(s.GetResolveMasterConflict()));
    // The ten bits go out as one field, so a stream without room for all of them gets none.
    const U8 bytes[2] = {U8(word >> 2), U8(word & 3)};
    return stream.WriteBits(bytes, BITS);
}

EResult MigrationSettingsMember::Deserialize(BitStream& stream) noexcept
{
    U8 bytes[2] = {};
    if (!stream.ReadBits(bytes, BITS))
        return EResult::Failed;
    const U32 word = U32(bytes[0]) << 2 | (bytes[1] & 3);
    // The reader takes a session-host conflict mode as sent: Set stores all six fields as they are.
    return mSettings.Set(MigrationSettings::FromCode(word >> 8 & 3),
                         MigrationSettings::FromCode(word >> 5 & 3),
                         MigrationSettings::FromCode(word >> 3 & 3), MigrationSettings::FromCode(word & 3),
                         (word >> 7 & 1) != 0, (word >> 2 & 1) != 0);
}
} // namespace nimbral::sonvel
