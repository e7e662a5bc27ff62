#pragma once

// How an object's master role may move between peers. A plain value kept with its object.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"

#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
// How an object's master role may move between peers: a migration mode for each of the four
// operations and the two automatic acceptance switches.
class MigrationSettings
{
public:
    static const NameId& Disable() noexcept;
    static const NameId& Active() noexcept;
    static const NameId& SessionHostOnly() noexcept;
    // The 2-bit wire code of a mode: 1 active, 2 session host only, 0 for anything else.
    static U32 ToCode(const NameId& mode) noexcept;
    // Codes 0 and 3 are the disabled mode.
    static const NameId& FromCode(U32 code) noexcept;

    MigrationSettings() noexcept;
    void Reset() noexcept;
    EResult Set(const NameId& give, const NameId& acquire, const NameId& replace, const NameId& resolve,
                bool autoAcceptGive, bool autoAcceptReplace) noexcept;
    EResult SetGiveMasterRole(const NameId& mode, bool autoAccept) noexcept;
    EResult SetAcquireMasterRole(const NameId& mode) noexcept;
    EResult SetReplaceGoneMaster(const NameId& mode, bool autoAccept) noexcept;
    // A conflict cannot be left to the session host: that mode answers Failed and changes nothing.
    EResult SetResolveMasterConflict(const NameId& mode) noexcept;

    const NameId& GetGiveMasterRole() const noexcept { return mGive; }
    const NameId& GetAcquireMasterRole() const noexcept { return mAcquire; }
    const NameId& GetReplaceGoneMaster() const noexcept { return mReplace; }
    const NameId& GetResolveMasterConflict() const noexcept { return mResolve; }
    bool GetAutoAcceptGiveMasterRole() const noexcept { return mAutoAcceptGive; }
    bool GetAutoAcceptReplaceGoneMasterStatus() const noexcept { return mAutoAcceptReplace; }

    // False exactly when all four modes are disabled.
    bool IsEnabled() const noexcept;
    Vorn::String ToText() const noexcept;
    bool operator==(const MigrationSettings& other) const noexcept;

private:
    NameId mGive;
    NameId mAcquire;
    NameId mReplace;
    NameId mResolve;
    bool mAutoAcceptGive = true;
    bool mAutoAcceptReplace = false;
};
} // namespace nimbral::sonvel
