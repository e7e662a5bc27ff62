#pragma once

// Where a weapon sits: its muzzles, owner, bank and the settings its bank or unit gives it.
// Copied into the weapon's instance record when the weapon is made.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Gav
{
class tWeapon;

struct tWeaponCreateParams
{
    // The muzzles: their count (at least one) and, where the unit's scene has them, their
    // entities by muzzle index; a muzzle without an entity stands at the turret entity.
    Ekr::u32 mMuzzleCount = 1;
    struct tMuzzle
    {
        Ekr::tEntityWeakPtr mEntity;
        // Where a spent casing leaves, and the node it leaves toward.
        Ekr::tEntityWeakPtr mShellCasing;
        Ekr::tEntityWeakPtr mShellCasingDir;
    };
    std::vector<tMuzzle> mMuzzles;
    // Where the muzzles are looked for below the owner's entity: below the entity of this name
    // (searched recursively below it when asked), else anywhere below the owner. A weapon that
    // found none when it was made looks again as its unit spawns.
    Ekr::tStringPtr mAttachName;
    bool mAttachRecursive = false;
    // The owning unit's entity, below which named entities are looked up.
    Ekr::tEntityWeakPtr mOwnerEntity;
    // The entity of the unit the weapon fires for: the owning unit's own at creation, the unit
    // whose hit points it shares while it is linked to one (tUnitLogic::fSetWeaponsFiringUnit).
    // Its shots pass that unit and what it carries by.
    Ekr::tEntityWeakPtr mControlUnit;
    // The rotating turret entity, whose forward axis is the weapon's horizontal reference.
    Ekr::tEntityWeakPtr mTurretEntity;
    // The entity whose animation takes the recoil track.
    Ekr::tEntityWeakPtr mAnimatedEntity;
    // The first weapon of the bank, for every later weapon of it; targeting may come from it.
    Ekr::tRefCounterPtr<tWeapon> mParentWeapon;
    // Unlimited ammunition for a player's weapon, faster continuous fire.
    Ekr::u8 mOvercharged = 0;
    Ekr::u8 mUseUI = 0;
    Ekr::u8 mBankId = 0;
    Ekr::s32 mTriggerButton = -1;
    Ekr::f32 mDamageScale = 1.0f;
    // Fraction of the pool size refilled per second.
    Ekr::f32 mPoolRefillRate = 0.0f;
};
} // namespace Gav
