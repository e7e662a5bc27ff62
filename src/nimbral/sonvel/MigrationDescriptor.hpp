#pragma once

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/NameId.hpp"

namespace nimbral::sonvel
{
// How an object's master role moves between peers: four modes and two flags.
class MigrationDescriptor
{
public:
    static constexpr U32 FIRST_FLAG = 1;
    static constexpr U32 SECOND_FLAG = 2;

    // Stores the first mode and the first flag.
    EResult SetFirstMode(const NameId& mode, bool flag) noexcept
    {
        mModes[0] = mode;
        SetFlag(FIRST_FLAG, flag);
        return EResult::Ok;
    }
    EResult SetSecondMode(const NameId& mode) noexcept
    {
        mModes[1] = mode;
        return EResult::Ok;
    }
    // Stores the third mode and the second flag.
    EResult SetThirdMode(const NameId& mode, bool flag) noexcept
    {
        mModes[2] = mode;
        SetFlag(SECOND_FLAG, flag);
        return EResult::Ok;
    }
    // The fourth mode must name one.
    EResult SetFourthMode(const NameId& mode) noexcept
    {
        if (mode.GetId() == NameId::NONE)
            return EResult::Failed;
        mModes[3] = mode;
        return EResult::Ok;
    }

    const NameId& GetMode(U32 index) const noexcept { return mModes[index & 3]; }
    U32 GetFlags() const noexcept { return mFlags; }

private:
    void SetFlag(U32 flag, bool on) noexcept { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    NameId mModes[4];
    U32 mFlags = FIRST_FLAG;
};

// How the module replicates an object: a named mode and two further words.
struct ReplicationMode
{
    NameId mode;
    S32 first = -1;
    S32 second = -1;
};
} // namespace nimbral::sonvel
