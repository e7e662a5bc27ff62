#include "nimbral/sonvel/descriptors/MigrationSettings.hpp"

#include "nimbral/base/TextUtil.hpp"

namespace nimbral::sonvel
{
const NameId& MigrationSettings::Disable() noexcept
{
    static const NameId mode("ObjectMigrationMode.Disable");
    return mode;
}

const NameId& MigrationSettings::Active() noexcept
{
    static const NameId mode("ObjectMigrationMode.Active");
    return mode;
}

const NameId& MigrationSettings::SessionHostOnly() noexcept
{
    static const NameId mode("ObjectMigrationMode.SessionHostOnly");
    return mode;
}

U32 MigrationSettings::ToCode(const NameId& mode) noexcept
{
    if (mode == Active())
        return 1;
    if (mode == SessionHostOnly())
        return 2;
    return 0;
}

const NameId& MigrationSettings::FromCode(U32 code) noexcept
{
    if (code == 1)
        return Active();
    if (code == 2)
        return SessionHostOnly();
    return Disable();
}

MigrationSettings::MigrationSettings() noexcept
{
    Reset();
}

void MigrationSettings::Reset() noexcept
{
    Set(Disable(), Disable(), Disable(), Disable(), true, false);
}

EResult MigrationSettings::Set(const NameId& give, const NameId& acquire, const NameId& replace,
                               const NameId& resolve, bool autoAcceptGive, bool autoAcceptReplace) noexcept
{
    mGive = give;
    mAcquire = acquire;
    mReplace = replace;
    mResolve = resolve;
    mAutoAcceptGive = autoAcceptGive;
    mAutoAcceptReplace = autoAcceptReplace;
    return EResult::Ok;
}

EResult MigrationSettings::SetGiveMasterRole(const NameId& mode, bool autoAccept) noexcept
{
    mGive = mode;
    mAutoAcceptGive = autoAccept;
    return EResult::Ok;
}

EResult MigrationSettings::SetAcquireMasterRole(const NameId& mode) noexcept
{
    mAcquire = mode;
    return EResult::Ok;
}

EResult MigrationSettings::SetReplaceGoneMaster(const NameId& mode, bool autoAccept) noexcept
{
    mReplace = mode;
    mAutoAcceptReplace = autoAccept;
    return EResult::Ok;
}

EResult MigrationSettings::SetResolveMasterConflict(const NameId& mode) noexcept
{
    if (mode == SessionHostOnly())
        return EResult::Failed;
    mResolve = mode;
    return EResult::Ok;
}

bool MigrationSettings::IsEnabled() const noexcept
{
    return !(mGive == Disable() && mAcquire == Disable() && mReplace == Disable() && mResolve == Disable());
}

Vorn::String MigrationSettings::ToText() const noexcept
{
    const auto word = [](const NameId& mode) { return mode == Active() ? "Active" : "Disabled"; };
    const auto yesNo = [](bool on) { return on ? "Yes" : "No"; };
    Vorn::String text;
    text << "GiveMasterRole=" << word(mGive) << ",AutoAcceptGiveMasterRole=" << yesNo(mAutoAcceptGive)
         << ":AcquireMasterRole=" << word(mAcquire) << ":ReplaceGoneMaster=" << word(mReplace)
         << ",AutoAcceptReplaceGoneMasterStatus=" << yesNo(mAutoAcceptReplace)
         << ":ResolveMasterConflict=" << word(mResolve);
    return text;
}

bool MigrationSettings::operator==(const MigrationSettings& other) const noexcept
{
    return mGive == other.mGive && mAcquire == other.mAcquire && mReplace == other.mReplace &&
           mResolve == other.mResolve && mAutoAcceptGive == other.mAutoAcceptGive &&
           mAutoAcceptReplace == other.mAutoAcceptReplace;
}
} // namespace nimbral::sonvel
