#pragma once

// One thing the weapons of a networked unit did, on its way to the other machines: a weapon's
// shot or end of fire with its clip (kind 0), a bank's charging (1), the start of a player's
// fire with a bank (2), a weapon's overcharge (3 and above). The wire form carries only what
// the kind uses: kind and flags always, then for kind 0 the clip, bank, weapon and (flag 8)
// the target's network id, for kinds 1 and 2 the bank.

#include "engine/base/core/Types.hpp"

namespace Gav
{
struct tNetWeaponBankRecord
{
    // Kind and flags.
    static constexpr Ekr::u32 cMinWireBytes = 2;
    static constexpr Ekr::u8 cKindWeapon = 0;
    static constexpr Ekr::u8 cKindCharging = 1;
    static constexpr Ekr::u8 cKindUserFire = 2;
    static constexpr Ekr::u8 cKindOvercharge = 3;
    // Fire (kind 0) or overcharge on (3); stop firing or overcharge off; charging begins; a
    // target id follows.
    static constexpr Ekr::u8 cFlagFire = 1u << 0;
    static constexpr Ekr::u8 cFlagStop = 1u << 1;
    static constexpr Ekr::u8 cFlagCharge = 1u << 2;
    static constexpr Ekr::u8 cFlagTarget = 1u << 3;
    // The clip is left alone.
    static constexpr Ekr::u16 cKeepClip = 0xffff;
    static constexpr Ekr::u32 cNoTarget = 0xffffffffu;

    Ekr::u8 mKind = cKindWeapon;
    Ekr::u16 mAmmoCount = 0;
    Ekr::u8 mBankIndex = 0;
    Ekr::u8 mWeaponIndex = 0;
    Ekr::u8 mFlags = 0;
    Ekr::u32 mTargetNetId = cNoTarget;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mKind);
        archive.fU8(mFlags);
        if (mKind == cKindWeapon)
        {
            archive.fU16(mAmmoCount);
        }
        if (mKind <= cKindUserFire)
        {
            archive.fU8(mBankIndex);
        }
        if (mKind == cKindWeapon)
        {
            archive.fU8(mWeaponIndex);
            if ((mFlags & cFlagTarget) != 0)
            {
                Ekr::u32 target = mTargetNetId;
                archive.fU32(target);
                mTargetNetId = target;
            }
        }
    }
};
} // namespace Gav
