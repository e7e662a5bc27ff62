/*
 * Gives ammunition or health to the first eligible hero in range and then removes the pickup, or
 * removes it once its lifetime has run out. Spawning looks for a child collision shape and places
 * the player sensor on it. The act step polls that sensor, applies the effect through fGive and
 * deletes the owner entity. Without such a shape nothing can be collected and only the ageing
 * runs.
 */
#include "game/world/tPickupLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/math/tObb.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tPickupLogic::cClassToken{"tPickupLogic"};

void tPickupLogic::fOnSpawn()
{
    tAnimatedBreakableLogic::fOnSpawn();
    // An empty mask means not paused, so the run list is set up by the same path that later pauses
    // use.
    fOnPause(0);
    static const tStringPtr cCollisionName("pickupCollision");
    const tEntity* owner = fOwnerEntity();
    // The null test is part of the loop condition, so a logic without an owner skips the search.
    for (u32 i = 0; owner != nullptr && i < owner->fChildCount(); ++i)
    {
        tEntity* child = owner->fChild(i);
        if (child != nullptr && child->fGetNameStr() == cCollisionName)
        {
            // A child with the right name that is not a shape is passed over, and the search goes
            // on to the next one.
            if (tShapeEntity* shape = fLogicCast<tShapeEntity>(child))
            {
                mCollisionShape = shape;
                break;
            }
        }
    }
    if (mCollisionShape != nullptr)
    {
        // The sensor is placed from the shape's matrix at spawn, and the act step does not move it
        // afterwards.
        const Math::tObbf box(mCollisionShape->fObjectSpaceBox(), mCollisionShape->fGetMatrix());
        mSensor.fSetInterval(cScanInterval);
        mSensor.fSetSphere(box.mCenter, box.mExtents.fDot(box.mExtents));
        mSensor.mUnitTypeFilter = UNIT_TYPE_INFANTRY;
    }
}

void tPickupLogic::fOnPause(u32 pauseMask)
{
    tAnimatedBreakableLogic::fOnPause(pauseMask);
    fRunListInsertOrRemove(cRunListActST, pauseMask != 0);
}

void tPickupLogic::fActST(f32 dt)
{
    tUnitLogic::fActST(dt);
    // The sensor check comes before the ageing, so a pickup can still be collected in the step in
    // which it would expire.
    if (mCollisionShape != nullptr && mSensor.fUpdate(dt))
    {
        for (const tRefCounterPtr<tPlayer>& player : mSensor.fInside())
        {
            tUnitLogic* hero = tUnitLogic::fFromEntity(player->fHeroUnit());
            // A copy of another machine's hero is that machine's to heal: its pickup there
            // heals it, and the copies follow.
            const tHitPointSyncComponent* const decided =
                hero != nullptr ? hero->fLinkedHitPointComponent() : nullptr;
            // A hero without a linked component passes this test, as there is no other authority
            // to leave the decision to.
            if (hero == nullptr || hero->fHitPoints() <= 0.0f ||
                (decided != nullptr && !decided->fIsAuthority()))
            {
                continue;
            }
            fGive(*hero);
            if (tEntity* owner = fOwnerEntity())
            {
                owner->fDelete();
            }
            // Stops after one hero, so two players in range do not both receive the effect, and
            // the expiry below cannot delete the owner a second time.
            return;
        }
    }
    mAge += dt;
    // The comparison is strict: with a lifetime of 1 and steps of 0.5, the age is 1 after two
    // steps and the pickup stays until the third.
    if (mLifetime < mAge)
    {
        if (tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
    }
}

// Ammunition goes to the first weapon of bank 1 in station 0. If the hero lacks any of these, or
// the type is neither of the two, nothing is given, yet fActST still removes the pickup.
void tPickupLogic::fGive(tUnitLogic& hero) const
{
    if (mPickupType == PICKUPS_AMMO_1)
    {
        const tWeaponStation* station = hero.fWeaponStationPtr(0);
        const tWeaponBank* bank = station != nullptr ? station->fBankPtr(1) : nullptr;
        if (tWeapon* weapon = bank != nullptr && bank->fWeaponCount() > 0 ? bank->fWeaponPtr(0) : nullptr)
        {
            const s32 clip = weapon->fClipSize(false);
            // A clip of 30 adds 30 rounds to the pool. A negative size has to become 0 before the
            // cast, because -1 as a u32 would be 4294967295.
            weapon->fAddPool(clip > 0 ? static_cast<u32>(clip) : 0u);
        }
    }
    else if (mPickupType == PICKUPS_HEALTH_1)
    {
        hero.fSetHitPointsAsDecided(hero.fMaxHitPoints());
    }
}

void tPickupLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "PickupLogic",
        tScriptDerivedClass<tPickupLogic, tAnimatedBreakableLogic, tScriptCountedAlloc<tPickupLogic>>(
            vm.fVm())
            .fFunc("SetPickupType", &tPickupLogic::fSetPickupType));
}
} // namespace Gav
