/*
 * Runs pickups in a small test level by calling fActST by hand, then reads the hero's hit points,
 * the weapon's pool and the deletion state of the pickup's entity. fPickup spawns the pickup,
 * while the player helpers of the base fixture fill mPlayers, the list that the sensor's scans
 * read through the unit services. Players must therefore be in place before the fActST call that
 * scans. The sensor's countdown starts at zero, so the first call already scans, even with a time
 * step of 0.
 */
#include "game/world/tPickupLogic.hpp"

#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/world/tPlayerUnitsLevel_test.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

class Pickups : public tPlayerUnitsLevel
{
protected:
    // A pickup of the type at the origin, with a one-unit "pickupCollision" box unless told
    // otherwise.
    tPickupLogic* fPickup(Ekr::s32 type, bool withShape = true)
    {
        // The box is named and attached before the spawn because fOnSpawn is where the pickup
        // takes its collision shape. A box added later would leave it without a sensor.
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        if (withShape)
        {
            Ekr::tBoxEntity* box = new Ekr::tBoxEntity(tAabbf(tVec3f(-0.5f), tVec3f(0.5f)), false);
            box->fSetName(Ekr::tStringPtr("pickupCollision"));
            entity->fAddChild(box);
        }
        tPickupLogic* pickup = new tPickupLogic();
        pickup->fSetUnitID(Ekr::tStringPtr("SOLDIER"));
        pickup->fSetCountry(Ekr::tStringPtr("USA"));
        pickup->fSetPickupType(type);
        entity->fAcquireLogic(pickup);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mEntities.push_back(entity);
        return pickup;
    }
    // An entity that is only queued for deletion counts as gone, so a test can ask right after
    // fActST. The reference in mEntities keeps the entity from being freed meanwhile.
    static bool fGone(const tPickupLogic& pickup) { return pickup.fOwnerEntity()->fIsDeletedOrQueued(); }
    // A secondary weapon (bank 1) with a clip of 10 and a pool of at most 100.
    tWeapon& fArm(tUnitLogic& hero, f32 pool)
    {
        mDesc = tWeaponDesc::fCreate();
        // Both clip sizes are equal, so a refill is 10 rounds whichever of the two applies.
        mDesc->mClipSize = mDesc->mAIClipSize = 10;
        mDesc->mPoolSize = 100;
        tWeapon* weapon = hero.fWeaponStation(0)->fEnsureBank(1)->fAddWeapon(*mDesc, Ekr::tStringPtr(), true);
        weapon->fSetPool(pool);
        return *weapon;
    }

    tWeaponDescPtr mDesc;
};

TEST_F(Pickups, TheSensorCoversTheCollisionShapeOnFootAndWithoutItThereIsNone)
{
    const tPickupLogic* pickup = fPickup(PICKUPS_HEALTH_1);
    ASSERT_NE(pickup->fCollisionShape(), nullptr);
    // The squared distance from the box's centre to a corner is 3 * 0.5 * 0.5 = 0.75, a radius of
    // about 0.87.
    EXPECT_FLOAT_EQ(pickup->fSensor().fRadiusSquared(), 0.75f) << "the box's bounding sphere";
    EXPECT_FLOAT_EQ(pickup->fSensor().fInterval(), 0.25f);
    EXPECT_EQ(pickup->fSensor().mUnitTypeFilter, UNIT_TYPE_INFANTRY);

    tPickupLogic* bare = fPickup(PICKUPS_HEALTH_1, false);
    EXPECT_EQ(bare->fCollisionShape(), nullptr);
    tPlayer* player = fSoldierPlayer(0, tVec3f(0.0f));
    tUnitLogic::fFromEntity(player->fHeroUnit())->fSetHitPoints(10.0f);
    // Ten steps of 0.1 s make one second, longer than the 0.35 s that can at most lie between two
    // scans, yet far below the 30 s lifetime. Neither collection nor ageing may remove the pickup
    // here.
    for (int frame = 0; frame < 10; ++frame)
    {
        bare->fActST(0.1f);
    }
    EXPECT_FALSE(fGone(*bare));
    EXPECT_FLOAT_EQ(tUnitLogic::fFromEntity(player->fHeroUnit())->fHitPoints(), 10.0f);
}

// A driver at the pickup and a player on foot whose hero is dead come first in the list; the
// third player, on foot with a live hero, collects.
TEST_F(Pickups, OnlyAPlayerOnFootWithALiveHeroCollects)
{
    tPickupLogic* pickup = fPickup(PICKUPS_HEALTH_1);
    // The hero stands 30 units off while the player's current unit, the tank, is at the pickup.
    // The sensor goes by the current unit, so only the infantry filter keeps this player out.
    tUnitLogic* driverHero = fUnit("SOLDIER", tVec3f(30.0f, 0.0f, 0.0f));
    driverHero->fSetHitPoints(20.0f);
    fPlayer(0, fUnit("TANK", tVec3f(0.0f)), driverHero);
    tPlayer* dead = fSoldierPlayer(0, tVec3f(0.1f, 0.0f, 0.0f));
    tUnitLogic::fFromEntity(dead->fHeroUnit())->fSetHitPoints(0.0f);
    tPlayer* alive = fSoldierPlayer(1, tVec3f(0.0f, 0.0f, 0.2f));
    tUnitLogic* hero = tUnitLogic::fFromEntity(alive->fHeroUnit());
    hero->fSetHitPoints(40.0f);

    pickup->fActST(0.0f);
    EXPECT_TRUE(fGone(*pickup));
    EXPECT_FLOAT_EQ(hero->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(driverHero->fHitPoints(), 20.0f);
    EXPECT_FLOAT_EQ(tUnitLogic::fFromEntity(dead->fHeroUnit())->fHitPoints(), 0.0f);
}

TEST_F(Pickups, EachTypeIsConsumedWithItsOwnBenefitOrNone)
{
    struct tCase
    {
        Ekr::s32 mType;
        bool mArmed;
        f32 mPool;
        f32 mPoolAfter;
        f32 mHitPointsAfter;
    };
    // The columns follow tCase: type, armed, pool before, pool after, hit points after. A clip of
    // 10 takes a pool of 50 to 60, a full pool of 100 stays at its limit, and a pool of -1 is left
    // alone. A hero without a weapon still uses up the ammo pickup, and so do types that give
    // nothing.
    const tCase cases[] = {
        {PICKUPS_AMMO_1, true, 50.0f, 60.0f, 40.0f},
        {PICKUPS_AMMO_1, true, 100.0f, 100.0f, 40.0f},
        {PICKUPS_AMMO_1, true, -1.0f, -1.0f, 40.0f},
        {PICKUPS_AMMO_1, false, 0.0f, 0.0f, 40.0f},
        {PICKUPS_AMMO_2, true, 50.0f, 50.0f, 40.0f},
        {PICKUPS_HEALTH_2, true, 50.0f, 50.0f, 40.0f},
        {PICKUPS_HEALTH_1, true, 50.0f, 50.0f, 100.0f},
    };
    for (const tCase& c : cases)
    {
        // Players of earlier rounds also stand at the origin and would come first in the list, so
        // they would collect the new pickup instead of this round's hero.
        mPlayers.clear();
        tPickupLogic* pickup = fPickup(c.mType);
        tPlayer* player = fSoldierPlayer(0, tVec3f(0.0f));
        tUnitLogic* hero = tUnitLogic::fFromEntity(player->fHeroUnit());
        hero->fSetHitPoints(40.0f);
        tWeapon* weapon = c.mArmed ? &fArm(*hero, c.mPool) : nullptr;
        pickup->fActST(0.0f);
        EXPECT_TRUE(fGone(*pickup)) << c.mType;
        EXPECT_FLOAT_EQ(hero->fHitPoints(), c.mHitPointsAfter) << c.mType;
        if (weapon != nullptr)
        {
            EXPECT_FLOAT_EQ(weapon->fPoolCount(), c.mPoolAfter) << c.mType << " from " << c.mPool;
        }
    }
}

TEST_F(Pickups, AnUnclaimedPickupGoesOnTheFirstFramePastItsLifetime)
{
    tPickupLogic* pickup = fPickup(PICKUPS_HEALTH_1);
    // At 5 units the squared distance is 25 against 0.75, so this player is never listed and only
    // age can remove the pickup.
    fSoldierPlayer(0, tVec3f(5.0f, 0.0f, 0.0f));
    // 60 steps of 0.5 s add up to exactly 30.0, since 0.5 has no rounding error in floating point.
    // The comparison with the lifetime is strict, so it takes the 61st step, at 30.5, to delete
    // the pickup.
    for (int frame = 0; frame < 60; ++frame)
    {
        pickup->fActST(0.5f);
    }
    EXPECT_FLOAT_EQ(pickup->fAge(), 30.0f);
    EXPECT_FALSE(fGone(*pickup)) << "30.0 is not past the lifetime";
    pickup->fActST(0.5f);
    EXPECT_TRUE(fGone(*pickup));
}
} // namespace
} // namespace Gav
