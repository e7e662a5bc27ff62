#include "game/vehicle/tVehicleLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

class VehicleRiders : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        mUnitHost.mRandom = [this]() -> Ekr::tRandom& { return mRandom; };
    }
    void TearDown() override
    {
        mVehicles.clear();
        tRoadTestLevel::TearDown();
    }

    struct tChild
    {
        const char* mName;
        tVec3f mAt;
        bool mPassenger;
        // The passenger's CREWMAN value, none when negative.
        Ekr::s32 mCrewman = -1;
    };
    // A vehicle at the origin with the children, in order; the entities of the children.
    tVehicleLogic& fVehicle(std::initializer_list<tChild> children, std::vector<Ekr::tEntity*>& made)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        for (const tChild& c : children)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> child(new Ekr::tEntity());
            child->fSetName(Ekr::tStringPtr(c.mName));
            if (c.mPassenger)
            {
                child->fAcquireLogic(new tVehiclePassengerLogic());
            }
            if (c.mCrewman >= 0)
            {
                child->fSetEnumValue(tVehiclePassengerLogic::cEnumCrewman, c.mCrewman);
            }
            child->fMoveTo(c.mAt);
            child->fReparent(entity.fGetRawPtr());
            made.push_back(child.fGetRawPtr());
        }
        tVehicleLogic* vehicle = new tVehicleLogic();
        entity->fAcquireLogic(vehicle);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mVehicles.push_back(entity);
        return *vehicle;
    }
    static tVehiclePassengerLogic& fPassenger(Ekr::tEntity* entity)
    {
        return *tVehiclePassengerLogic::fFromEntity(entity);
    }
    static tVec3f fAnchor(Ekr::tEntity* entity) { return fPassenger(entity).fSprungFrame().fTranslation(); }

    Ekr::tRandom mRandom{7};
    tFakeUnitServices mUnitHost{tFakeUnitServices::cOverInstalled};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mVehicles;
};

void fExpectRiderNear(const tVec3f& a, const tVec3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}
} // namespace

TEST_F(VehicleRiders, EachRiderHangsAtTheNearestStandingPoint)
{
    std::vector<Ekr::tEntity*> e;
    tVehicleLogic& vehicle = fVehicle({{"bouncy", {0.0f, 1.0f, -2.0f}, false},
                                       {"bouncyDriver", {1.0f, 1.0f, 0.0f}, false},
                                       {"bouncy", {0.0f, 1.0f, 2.0f}, false},
                                       {"driverLeftHand", {1.0f, 1.5f, 0.5f}, false},
                                       {"driverRightHand", {1.0f, 1.5f, -0.5f}, false},
                                       // 0.2 from the driver's point; 1 from it (2 from the others);
                                       // 0.5 from the first point.
                                       {"driver", {0.8f, 1.0f, 0.0f}, true},
                                       {"second", {0.0f, 1.0f, 0.0f}, true},
                                       {"back", {0.0f, 1.0f, -1.5f}, true}},
                                      e);
    ASSERT_EQ(vehicle.fRiders().size(), 3u);
    fExpectRiderNear(fAnchor(e[5]), tVec3f(1.0f, 1.0f, 0.0f), "driver");
    fExpectRiderNear(fAnchor(e[6]), tVec3f(1.0f, 1.0f, 0.0f), "two riders share the driver's point");
    fExpectRiderNear(fAnchor(e[7]), tVec3f(0.0f, 1.0f, -2.0f), "back");
    // The riders on the driver's point hold the driver's grips; the others none.
    EXPECT_EQ(fPassenger(e[5]).fLeftHandTarget(), e[3]);
    EXPECT_EQ(fPassenger(e[5]).fRightHandTarget(), e[4]);
    EXPECT_EQ(fPassenger(e[6]).fLeftHandTarget(), e[3]);
    EXPECT_EQ(fPassenger(e[7]).fLeftHandTarget(), nullptr);
    for (Ekr::tEntity* rider : {e[5], e[6], e[7]})
    {
        EXPECT_TRUE(fPassenger(rider).fOnSprungMass());
        EXPECT_TRUE(fPassenger(rider).fRandomAnims());
        EXPECT_EQ(fPassenger(rider).fOwnerUnitEntity(), vehicle.fOwnerEntity());
        EXPECT_EQ(fPassenger(rider).fUnitId(), Ekr::tStringPtr("PASSENGER_01"));
    }

    // At rest the rider stays where it stood; raised by the spring's vertical displacement
    // along the rest frame's up axis.
    fPassenger(e[7]).fMoveST(0.0f);
    fExpectRiderNear(e[7]->fParentRelativeXForm().fTranslation(), tVec3f(0.0f, 1.0f, -1.5f), "at rest");
    fPassenger(e[7]).fSprungMass().mSway.y = 0.5f;
    fPassenger(e[7]).fMoveST(0.0f);
    fExpectRiderNear(e[7]->fParentRelativeXForm().fTranslation(), tVec3f(0.0f, 1.5f, -1.5f), "raised");
}

// A scene's children spawn after the scene's root: a passenger that comes below a vehicle that
// has spawned takes its standing point as it spawns, once.
TEST_F(VehicleRiders, ARiderThatSpawnsAfterItsVehicleJoinsIt)
{
    std::vector<Ekr::tEntity*> e;
    tVehicleLogic& vehicle = fVehicle({{"bouncy", {0.0f, 1.0f, -2.0f}, false}}, e);
    ASSERT_TRUE(vehicle.fRiders().empty());
    Ekr::tRefCounterPtr<Ekr::tEntity> late(new Ekr::tEntity());
    late->fAcquireLogic(new tVehiclePassengerLogic());
    late->fMoveTo(tVec3f(0.0f, 1.0f, -1.0f));
    late->fAttachAndSpawn(vehicle.fOwnerEntity());
    ASSERT_EQ(vehicle.fRiders().size(), 1u);
    EXPECT_EQ(vehicle.fRiders()[0].fGetRawPtr(), late.fGetRawPtr());
    fExpectRiderNear(fAnchor(late.fGetRawPtr()), tVec3f(0.0f, 1.0f, -2.0f), "late rider");
    EXPECT_TRUE(fPassenger(late.fGetRawPtr()).fOnSprungMass());
    vehicle.fTakeRider(*late);
    EXPECT_EQ(vehicle.fRiders().size(), 1u) << "taken once";
}

TEST_F(VehicleRiders, TiesGoToTheEarlierPointAndNoPointAnchorsAtTheOrigin)
{
    std::vector<Ekr::tEntity*> e;
    fVehicle({{"bouncy", {0.0f, 0.0f, -1.0f}, false},
              {"bouncy", {0.0f, 0.0f, 1.0f}, false},
              {"rider", {0.0f, 0.5f, 0.0f}, true}},
             e);
    fExpectRiderNear(fAnchor(e[2]), tVec3f(0.0f, 0.0f, -1.0f), "tie");
    std::vector<Ekr::tEntity*> bare;
    tVehicleLogic& none = fVehicle({{"rider", {2.0f, 1.0f, 3.0f}, true}}, bare);
    ASSERT_EQ(none.fRiders().size(), 1u);
    fExpectRiderNear(fAnchor(bare[0]), tVec3f(0.0f, 0.0f, 0.0f), "no standing points");
    EXPECT_EQ(fPassenger(bare[0]).fLeftHandTarget(), nullptr);
}

TEST_F(VehicleRiders, TheSpringsStepWithTheBodyAndRidersAreThrownOffAlike)
{
    std::vector<Ekr::tEntity*> e;
    tVehicleLogic& vehicle = fVehicle({{"bouncy", {0.0f, 1.0f, 0.0f}, false},
                                       {"a", {0.0f, 1.0f, 0.0f}, true},
                                       {"b", {0.5f, 1.0f, 0.0f}, true}},
                                      e);
    // The vehicle moves 0.1 along x in 1/30 s: 90 units/s^2, beyond the 25 that gives a full
    // sideways push, so the push is -1; spring 50, no rate yet: rate -50/30, displacement
    // -50/900.
    vehicle.fOwnerEntity()->fMoveTo(tVec3f(0.1f, 0.0f, 0.0f));
    vehicle.fPhysicsMT(1.0f / 30.0f);
    EXPECT_NEAR(fPassenger(e[1]).fSprungMass().mSway.x, -50.0f / 900.0f, 1e-6f);
    EXPECT_NEAR(fPassenger(e[1]).fSprungMass().mSwayRate.x, -50.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(fPassenger(e[1]).fSprungMass().mSway.z, 0.0f, 1e-6f);

    // Three draws per rider, z then y then x: z, x in [-4, 4], y in [0, 4].
    Ekr::tRandom replay = mRandom;
    const tVec3f base(1.0f, 2.0f, 3.0f);
    std::vector<tVec3f> expected;
    for (int i = 0; i < 2; ++i)
    {
        const f32 dz = -4.0f + replay.fFloatZeroToOne() * 8.0f;
        const f32 dy = replay.fFloatZeroToOne() * 4.0f;
        const f32 dx = -4.0f + replay.fFloatZeroToOne() * 8.0f;
        expected.push_back(base + tVec3f(dx, dy, dz));
    }
    vehicle.fEjectRiders(base);
    EXPECT_TRUE(vehicle.fRiders().empty());
    for (int i = 0; i < 2; ++i)
    {
        const tVehiclePassengerLogic& rider = fPassenger(e[1 + i]);
        EXPECT_TRUE(rider.fPhysicsMode());
        EXPECT_FALSE(rider.fOnSprungMass());
        fExpectRiderNear(rider.fBody().mVelocity, expected[i], "thrown off");
    }
    EXPECT_EQ(mRandom.fFloatZeroToOne(), replay.fFloatZeroToOne()) << "exactly six draws";
}

// A rider thrown off rises, falls and lands on the ground below: its body stops where the step
// of the frame it comes down meets the ground's top, at rest, and stays there; its entity hears
// the fall as it turns downwards and the landing as it stops.
TEST_F(VehicleRiders, AThrownRiderFallsAndLandsOnTheGround)
{
    // Ray queries search the shapes' set while the test runs.
    struct tRaySets
    {
        tRaySets()
        {
            Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
        }
        ~tRaySets() { Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1); }
    } raySets;
    fGround(tVec3f(-100.0f, -1.0f, -100.0f), tVec3f(100.0f, 0.0f, 100.0f));
    std::vector<Ekr::tEntity*> e;
    tVehicleLogic& vehicle =
        fVehicle({{"bouncy", {0.0f, 1.0f, 0.0f}, false}, {"a", {0.0f, 1.0f, 0.0f}, true}}, e);
    tVehiclePassengerLogic& rider = fPassenger(e[1]);
    // Straight up at 3 a second from 1 above the ground: under the body's gravity (-11.8) it
    // rises for about 0.25 s and comes down about 0.7 s after the throw.
    const f32 gravity = rider.fBody().mGravity;
    vehicle.fEjectRiders(tVec3f(0.0f, 3.0f, 0.0f));
    // The throw adds its random spread; the frames below replay the body's own steps until the
    // first that would take it below the ground.
    const tVec3f thrown = rider.fBody().mVelocity;
    tVec3f at = rider.fBody().fPosition();
    tVec3f velocity = thrown;
    const f32 dt = 1.0f / 60.0f;
    int expectedFrames = 0;
    for (int frame = 1; frame < 600; ++frame)
    {
        velocity.y += gravity * dt;
        const tVec3f next = at + velocity * dt;
        if (next.y <= 0.0f)
        {
            expectedFrames = frame;
            break;
        }
        at = next;
    }
    ASSERT_GT(expectedFrames, 0);
    int frames = 0;
    while (!rider.fLanded() && frames < 600)
    {
        rider.fAnimateMT(dt);
        rider.fMoveST(dt);
        ++frames;
    }
    EXPECT_EQ(frames, expectedFrames);
    EXPECT_NEAR(rider.fBody().fPosition().y, 0.0f, 1e-4f) << "on the ground's top";
    // Where the last step crosses the ground's top.
    const f32 share = at.y / -(velocity.y * dt);
    EXPECT_NEAR(rider.fBody().fPosition().x, at.x + velocity.x * dt * share, 1e-3f);
    EXPECT_NEAR(rider.fBody().fPosition().z, at.z + velocity.z * dt * share, 1e-3f);
    EXPECT_EQ(rider.fBody().mVelocity, tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(e[1]->fGetPosition().y, 0.0f, 1e-4f) << "the entity follows its body";
    const tVec3f landed = rider.fBody().fPosition();
    for (int i = 0; i < 30; ++i)
    {
        rider.fAnimateMT(dt);
        rider.fMoveST(dt);
    }
    EXPECT_EQ(rider.fBody().fPosition(), landed) << "it stays";
}

TEST_F(VehicleRiders, RandomAnimationWaitsLieBetweenTheLimits)
{
    for (int i = 0; i < 500; ++i)
    {
        const f32 wait = tVehiclePassengerLogic::fRandomWait();
        EXPECT_GE(wait, 5.0f);
        EXPECT_LT(wait, 10.0f);
    }
    // The rider counts its wait down and draws a new one when it runs out.
    std::vector<Ekr::tEntity*> e;
    fVehicle({{"rider", {0.0f, 0.0f, 0.0f}, true}}, e);
    tVehiclePassengerLogic& rider = fPassenger(e[0]);
    const f32 first = rider.fRandomAnimTime();
    rider.fMoveST(1.0f);
    EXPECT_NEAR(rider.fRandomAnimTime(), first - 1.0f, 1e-5f);
    rider.fMoveST(first);
    EXPECT_GE(rider.fRandomAnimTime(), 5.0f);
}
} // namespace Gav

#include "engine/anim/ik/tIKCallback.hpp"

namespace Gav
{
// A passenger at (1, 0, 0) on a vehicle at the origin facing +z. Its CREWMAN value 2 is crewman
// "C". The left hand goes to its grip at (1, 1, 0.5): (0, 1, 0.5) in the passenger's space; the
// right hand has none and the request stays. A look point (0, 0, 2) in its space, (1, 0, 2) in the
// world, lies ahead of the vehicle and is kept in the vehicle's orientation; one behind, (0, 0,
// -3), is not.
TEST_F(VehicleRiders, APassengersHandsGoToTheirGripsAndItLooksAhead)
{
    std::vector<Ekr::tEntity*> made;
    fVehicle({{"rider", tVec3f(1.0f, 0.0f, 0.0f), true, 2}, {"grip", tVec3f(1.0f, 1.0f, 0.5f), false}}, made);
    tVehiclePassengerLogic& rider = fPassenger(made[0]);
    EXPECT_EQ(rider.fCrewman(), Ekr::tStringPtr("C"));
    rider.fSetHandTargets(made[1], nullptr);
    Ekr::IK::tIKCallback* ik = rider.fIKTargets();
    ASSERT_NE(ik, nullptr);

    const auto fAsk = [ik](Ekr::s32 channel, const tVec3f& at)
    {
        Ekr::IK::tIKCallbackArgs args;
        args.mChannel = channel;
        args.mTarget.fSetTranslation(at);
        ik->fComputeTarget(args);
        return args;
    };
    const Ekr::IK::tIKCallbackArgs left = fAsk(0, tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(left.mHasTarget, 1u);
    fExpectRiderNear(left.mTarget.fTranslation(), tVec3f(0.0f, 1.0f, 0.5f), "left grip");
    const Ekr::IK::tIKCallbackArgs right = fAsk(1, tVec3f(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(right.mHasTarget, 0u);
    fExpectRiderNear(right.mTarget.fTranslation(), tVec3f(7.0f, 7.0f, 7.0f), "untouched");
    const Ekr::IK::tIKCallbackArgs ahead = fAsk(2, tVec3f(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(ahead.mHasTarget, 1u);
    fExpectRiderNear(ahead.mTarget.fTranslation(), tVec3f(0.0f, 0.0f, 2.0f), "look ahead");
    fExpectRiderNear(ahead.mTarget.fZAxis(), tVec3f(0.0f, 0.0f, 1.0f), "the vehicle's facing");
    EXPECT_EQ(fAsk(2, tVec3f(0.0f, 0.0f, -3.0f)).mHasTarget, 0u);
}
} // namespace Gav

#include "game/level/tTestUnitTables_test.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/projectile/tWeaponShots.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/projectile/tFakeProjectileServices_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
// A rider's scene makes its skeleton for the rider's own animation, whose key frames reach the
// rider: the animatable a scene's spawn asks the logic for is the rider's, owned by it.
TEST_F(VehicleRiders, ARiderAnimatesWithAnAnimatableOfItsOwn)
{
    std::vector<Ekr::tEntity*> made;
    fVehicle({{"rider", tVec3f(1.0f, 0.0f, 0.0f), true}}, made);
    tVehiclePassengerLogic& rider = fPassenger(made[0]);
    Ekr::tLogic& logic = rider;
    ASSERT_NE(logic.fAnimatable(), nullptr);
    EXPECT_EQ(logic.fAnimatable(), &rider.fAnim());
    EXPECT_EQ(rider.fAnim().fOwnerLogic(), &logic);
    // Without a skeleton the rider's steps run the animation without anything to move.
    rider.fAnimateMT(0.1f);
    rider.fMoveST(0.1f);
    EXPECT_EQ(rider.fAnim().fSkeleton(), nullptr);
}

// A rider's fire key frame shoots one bullet of its single-shot weapon ("rifle", speed 100) from
// its "weapon" child, which faces +x: the bullet leaves at (100, 0, 0). Without a weapon id the
// key frame is the unit's and nothing flies; an effect key frame plays its effect ("smoke").
TEST_F(VehicleRiders, AFireKeyFrameShootsTheRidersSingleShotWeapon)
{
    tTestUnitTables tables;
    ASSERT_TRUE(tables.fLoad(Testing::fWeaponsSource({{"rifle", {}}}).c_str()));
    tWeaponDescTable::fInstance().fLoadTable(tables.mTables.fFile()->fTable(0));
    tWeaponDesc* rifle = tWeaponDescTable::fInstance().fDesc(Ekr::tStringPtr("rifle"));
    ASSERT_NE(rifle, nullptr);
    rifle->mWeaponType = 0;
    rifle->mProjectileSpeed = 100.0f;
    std::vector<tBulletLogic*> bullets;
    tFakeProjectileServices shots;
    shots.mSpawnProjectile = [&bullets](Ekr::tEntity& root, tWeapon&, Ekr::u32) -> Ekr::tEntity*
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tBulletLogic* bullet = new tBulletLogic();
        entity->fAcquireLogic(bullet);
        entity->fAttachAndSpawn(&root);
        bullets.push_back(bullet);
        return entity.fGetRawPtr();
    };
    tWeaponShots::fInstall();
    std::vector<std::string> effects;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mSpawnEffect = [&effects](const Ekr::tStringPtr& name, Ekr::tEntity&, const tVec3f&, f32)
    {
        effects.push_back(name.fCStr());
        return static_cast<Ekr::tEntity*>(nullptr);
    };

    std::vector<Ekr::tEntity*> made;
    fVehicle({{"rider", tVec3f(1.0f, 0.0f, 0.0f), true}}, made);
    tVehiclePassengerLogic& rider = fPassenger(made[0]);
    Ekr::tRefCounterPtr<Ekr::tEntity> muzzle(new Ekr::tEntity());
    muzzle->fSetName(Ekr::tStringPtr("weapon"));
    muzzle->fReparent(made[0]);
    muzzle->fMoveToXForm(Ekr::Math::tMat3f(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f),
                                           tVec3f(1.0f, 0.0f, 0.0f), tVec3f(1.0f, 1.0f, 0.0f)));
    const auto fKey = [&](Ekr::u32 type, const char* tag)
    {
        Ekr::Anim::tKeyFrameEvent key;
        key.mType = type;
        key.mTag = Ekr::tStringPtr(tag);
        return rider.fHandleLogicEvent(Ekr::tLogicEvent(tVehiclePassengerLogic::GAME_EVENT_ANIMATION,
                                                        new Ekr::tKeyFrameEventContext(key)));
    };
    rider.fSetSingleShotWeaponId(Ekr::tStringPtr("rifle"));
    EXPECT_TRUE(fKey(tVehiclePassengerLogic::cKeyFrameFireWeapon, ""));
    ASSERT_EQ(bullets.size(), 1u);
    fExpectRiderNear(bullets[0]->fVelocity(), tVec3f(100.0f, 0.0f, 0.0f), "along the muzzle");
    rider.fSetSingleShotWeaponId(Ekr::tStringPtr(""));
    fKey(tVehiclePassengerLogic::cKeyFrameFireWeapon, "");
    EXPECT_EQ(bullets.size(), 1u);
    EXPECT_TRUE(fKey(tVehiclePassengerLogic::cKeyFrameEffect, "smoke"));
    EXPECT_EQ(effects, (std::vector<std::string>{"smoke"}));

    tWeaponShots::fUninstall();
    tWeaponDescTable::fInstance().fLoadTable(nullptr);
}
} // namespace Gav
