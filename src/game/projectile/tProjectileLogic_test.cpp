#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/projectile/kinds/tHallwayRocketLogic.hpp"
#include "game/projectile/tTracerEntity.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "game/weapon/tLightEffectLogic.hpp"
#include "game/weapon/tWeapon.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/projectile/tFakeProjectileServices_test.hpp"

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

using ProjectileLogic = tProjectileScene;

TEST_F(ProjectileLogic, ABulletsFirstStepCoversItsFractionOfTheFrame)
{
    // floor(r * 254.98 + 1.01): r = 0 gives 1, r just below 1 gives 255, r = 0.2 gives 52.
    EXPECT_EQ(tBulletLogic::fFirstStepFractionOf(0.0f), 1);
    EXPECT_EQ(tBulletLogic::fFirstStepFractionOf(0.99999f), 255);
    EXPECT_EQ(tBulletLogic::fFirstStepFractionOf(0.2f), 52);

    tBulletLogic* bullet = new tBulletLogic();
    bullet->fSetFirstStepFraction(51);
    fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 100.0f));
    // 51/255 of 0.1 s at 100 units/s: 2 units, 20 units per second of frame time.
    fFrame(0.1f);
    EXPECT_NEAR(bullet->fNextXForm().fTranslation().z, 2.0f, 1e-4f);
    // From then on whole frames; the entity follows one move step later.
    fFrame(0.1f);
    EXPECT_NEAR(bullet->fOwnerEntity()->fGetPosition().z, 2.0f, 1e-4f);
    EXPECT_NEAR(bullet->fNextXForm().fTranslation().z, 12.0f, 1e-4f);
    EXPECT_TRUE(mEffects.empty());
    EXPECT_EQ(mSounds, std::vector<Ekr::u32>{tProjectileLogic::cLaunchEvent});
}

TEST_F(ProjectileLogic, AHitIsHandledOneActStepAfterItIsFoundWithANormalOfOneIfZero)
{
    tHalfWayTarget* wall = new tHalfWayTarget(tAabbf(tVec3f(-1.0f, -1.0f, 4.0f), tVec3f(1.0f, 1.0f, 6.0f)),
                                              tVec3f(0.0f, 0.0f, 0.0f));
    wall->fAttachAndSpawn(&fRoot());
    tBulletLogic* bullet = new tBulletLogic();
    bullet->fSetFirstStepFraction(255);
    bullet->mHitEffectOverride = Ekr::tStringPtr("Spark");
    fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 100.0f));
    fFrame(0.1f);
    // Found: the step 0 -> 10 meets the wall at t = 0.5; the next place is the hit point.
    ASSERT_EQ(bullet->fHitEntity(), wall);
    EXPECT_NEAR(bullet->fNextXForm().fTranslation().z, 5.0f, 1e-4f);
    EXPECT_EQ(bullet->fHitNormal(), tVec3f(0.0f, 1.0f, 0.0f));
    fFrame(0.1f);
    EXPECT_TRUE(mEffects.empty()) << "the first hit is held one act step";
    EXPECT_EQ(wall->mTests, 1) << "no ray while a hit is pending";
    fFrame(0.1f);
    ASSERT_EQ(mEffects, std::vector<std::string>{"Spark"});
    EXPECT_NEAR(mEffectPositions[0].z, 5.0f, 1e-4f);
    EXPECT_TRUE(bullet->fIsDead());
    EXPECT_EQ(mSounds.back(), tProjectileLogic::cEndEvent);
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(bullet->fOwnerEntity());
    fFrame(0.1f);
    // The flight step taken while the hit was held does not carry the ended bullet on into the
    // wall: it stays on the hit point until it is deleted.
    EXPECT_NEAR(entity->fGetPosition().z, 5.0f, 1e-4f) << "it ends on the hit point";
    fFrame(0.0f);
    EXPECT_EQ(entity->fSceneGraph(), nullptr) << "deleted at the act step after the end";
}

TEST_F(ProjectileLogic, RaysPassTheOwnTreeOtherProjectilesAndStillProjectiles)
{
    // A target riding on the projectile and a second projectile in its way are never hit.
    tBulletLogic* other = new tBulletLogic();
    Ekr::tRefCounterPtr<Ekr::tEntity> otherEntity(new Ekr::tEntity());
    otherEntity->fMoveTo(tVec3f(0.0f, 0.0f, 5.0f));
    tHalfWayTarget* onOther = new tHalfWayTarget(
        tAabbf(tVec3f(-1.0f, -1.0f, -1.0f), tVec3f(1.0f, 1.0f, 1.0f)), tVec3f(0.0f, 0.0f, -1.0f));
    otherEntity->fAddChild(onOther);
    otherEntity->fAcquireLogic(other);
    otherEntity->fAttachAndSpawn(&fRoot());
    fKeep(other);
    tBulletLogic* bullet = new tBulletLogic();
    bullet->fSetFirstStepFraction(255);
    tHalfWayTarget* rider = new tHalfWayTarget(tAabbf(tVec3f(-1.0f, -1.0f, -1.0f), tVec3f(1.0f, 1.0f, 1.0f)),
                                               tVec3f(0.0f, 0.0f, -1.0f));
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAddChild(rider);
    bullet->fSetForceFired(true);
    bullet->fSetVelocity(tVec3f(0.0f, 0.0f, 100.0f));
    entity->fAcquireLogic(bullet);
    entity->fAttachAndSpawn(&fRoot());
    fKeep(bullet);
    for (int frame = 0; frame < 3; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_EQ(bullet->fHitEntity(), nullptr);
    EXPECT_EQ(rider->mTests + onOther->mTests, 0);
    // A projectile that does not move casts no ray, even from inside a target.
    tHalfWayTarget* around = new tHalfWayTarget(tAabbf(tVec3f(-1.0f, -1.0f, 4.0f), tVec3f(1.0f, 1.0f, 6.0f)),
                                                tVec3f(0.0f, 0.0f, -1.0f));
    around->fAttachAndSpawn(&fRoot());
    fFrame(0.1f);
    EXPECT_EQ(around->mTests, 0);
    EXPECT_EQ(other->fHitEntity(), nullptr);
}

// A bullet flying at a unit, standing or walking across its line, hits it through a box on the
// way that is enabled in no state (a trigger volume's, or a goal box's zone); a box enabled in
// its state stops the bullet instead.
TEST_F(ProjectileLogic, ABulletHitsAStandingAndAWalkingUnitThroughABoxEnabledInNoState)
{
    for (const bool walking : {false, true})
    {
        for (const bool enabled : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << (walking ? "walking" : "standing") << ", box enabled " << enabled);
            tUnitLogic* unit = fSpawnUnit(tVec3f(0.0f, 0.0f, 8.0f), 1, 100.0f);
            Ekr::tBoxEntity* box =
                new Ekr::tBoxEntity(tAabbf(tVec3f(-2.0f, -2.0f, 3.5f), tVec3f(2.0f, 2.0f, 4.5f)), false);
            box->fSetEnabled(enabled);
            box->fAttachAndSpawn(&fRoot());
            tBulletLogic* bullet = new tBulletLogic();
            bullet->fSetFirstStepFraction(255);
            fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 100.0f), 0);
            tVec3f at(0.0f, 0.0f, 8.0f);
            // Steps of 2 m; a walking unit crosses the line at 2.5 m/s.
            for (int frame = 0; frame < 8 && bullet->fHitLogicEntity() == nullptr; ++frame)
            {
                if (walking)
                {
                    at.x += 0.05f;
                    unit->fOwnerEntity()->fMoveTo(at);
                }
                fFrame(0.02f);
            }
            EXPECT_EQ(bullet->fHitLogicEntity(),
                      enabled ? static_cast<Ekr::tEntity*>(box) : unit->fOwnerEntity());
            fRoot().fClearChildren();
            fFrame(0.0f);
        }
    }
}

TEST_F(ProjectileLogic, TheProximityHitsOnlyLiveEnemyUnitsOfAKnownKind)
{
    struct tCase
    {
        Ekr::s32 mTeam;
        f32 mHitPoints;
        Ekr::s32 mLogicType;
        bool mHit;
        const char* mLabel;
        bool mHeroNotTakenOver = false;
    };
    const tCase cases[] = {
        {1, 100.0f, 0, true, "an enemy turret"},
        {0, 100.0f, 0, false, "a unit of the firing team"},
        {1, 0.0f, 0, false, "a dead enemy"},
        {1, 100.0f, 3, false, "an enemy of logic type 3"},
        {1, 100.0f, 0, false, "an enemy hero no player has taken over", true},
    };
    for (const tCase& c : cases)
    {
        tUnitLogic* unit = fSpawnUnit(tVec3f(0.0f, 0.0f, 3.0f), c.mTeam, c.mHitPoints, c.mLogicType,
                                      c.mHeroNotTakenOver ? new tHeroNotTakenOver() : nullptr);
        tBulletLogic* bullet = new tBulletLogic();
        bullet->fSetProximityRadius(5.0f);
        // Not moving: only the proximity can find the unit.
        fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f), 0);
        fFrame(0.1f);
        EXPECT_EQ(bullet->fHitLogicEntity(), c.mHit ? unit->fOwnerEntity() : nullptr) << c.mLabel;
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}

TEST_F(ProjectileLogic, TheTimeMultiplierReturnsToTheUserValueWithoutOvershoot)
{
    tBulletLogic bullet;
    // Full stick down: 0.1 reached from 1.0 at 1.2 per second (0.9 / 1.2 = 0.75 s).
    for (int i = 0; i < 10; ++i)
    {
        bullet.fUpdateTimeMultiplier(-1.0f, 0.1f);
    }
    EXPECT_FLOAT_EQ(bullet.fTimeMultiplier(), 0.1f);
    bullet.mUserTimeMultiplier = 0.7f;
    bullet.fUpdateTimeMultiplier(0.0f, 0.25f);
    EXPECT_NEAR(bullet.fTimeMultiplier(), 0.4f, 1e-6f);
    bullet.fUpdateTimeMultiplier(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(bullet.fTimeMultiplier(), 0.7f) << "stops on the user value";
    bullet.fUpdateTimeMultiplier(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(bullet.fTimeMultiplier(), 0.7f);
    // Full stick up: the maximum 1.2.
    bullet.fUpdateTimeMultiplier(1.0f, 10.0f);
    EXPECT_FLOAT_EQ(bullet.fTimeMultiplier(), 1.2f);
}

TEST_F(ProjectileLogic, NoExplosionWithoutSizeOrOverride)
{
    struct tCase
    {
        bool mOverride;
        f32 mFullSize;
        bool mExplodes;
    };
    for (const tCase c : {tCase{false, 0.0f, false}, tCase{true, 0.0f, false}, tCase{true, 4.0f, true}})
    {
        tBulletLogic* bullet = new tBulletLogic();
        if (c.mOverride)
        {
            bullet->fSetExplosionOverride(c.mFullSize, 0.0f, 20.0f, 20.0f);
        }
        fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f));
        bullet->fOnHit(nullptr);
        fFrame(0.0f);
        Ekr::u32 explosions = 0;
        fRoot().fForEachChild(
            [&](Ekr::tEntity& child)
            { explosions += Ekr::fLogicCast<tExplosionLogic>(child.fLogic()) != nullptr ? 1 : 0; });
        EXPECT_EQ(explosions, c.mExplodes ? 1u : 0u) << c.mOverride << " " << c.mFullSize;
        EXPECT_TRUE(bullet->fIsDead());
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(ProjectileLogic, TracersFollowTheBudgetAndACapOfZeroAddsNone)
{
    Ekr::s32 live = 0;
    Ekr::u32 added = 0;
    tFakeProjectileServices host(tFakeProjectileServices::cOverInstalled);
    host.mTracerTypeCount = [] { return 4u; };
    host.mLiveTracerCount = [&] { return live; };
    host.mSubjectiveRand = [] { return 0.0f; };
    host.mAddTracer = [&](tProjectileLogic&, Ekr::u32 type)
    {
        EXPECT_EQ(type, 2u);
        ++added;
        return true;
    };
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mTracerType = 2;
    tShotData shot(0);
    shot.mDesc = desc;
    struct tCase
    {
        Ekr::s32 mLive;
        Ekr::s32 mCap;
        Ekr::u32 mAdded;
    };
    // r = 0 passes while 1 - min(live, cap) / cap > 0: always but for a full budget.
    for (const tCase c :
         {tCase{0, 100, 1}, tCase{99, 100, 1}, tCase{100, 100, 0}, tCase{5, 0, 0}, tCase{0, -1, 0}})
    {
        Ekr::tScopedDevVar cap("Perf_WeaponTracerCap", std::to_string(c.mCap));
        live = c.mLive;
        added = 0;
        tBulletLogic bullet;
        bullet.fSetShotData(shot);
        bullet.fAttachTracers();
        EXPECT_EQ(added, c.mAdded) << c.mLive << " of " << c.mCap;
        EXPECT_EQ(bullet.fTracerCount(), c.mAdded);
    }
}

// A projectile answers "SpecialCamTint" for a viewport with the host's tint of that viewport's
// post effects, and nothing else.
TEST_F(ProjectileLogic, TheSpecialCameraTintIsTheViewportsPostEffectTint)
{
    tBulletLogic bullet;
    Ekr::Math::tVec4f out(9.0f, 9.0f, 9.0f, 9.0f);
    bullet.fQueryInstanceVector(out, Ekr::tStringPtr("SpecialCamTint"), 1);
    EXPECT_EQ(out.x + out.y + out.z + out.w, 0.0f) << "no host tint, none";
    tFakeProjectileServices host(tFakeProjectileServices::cOverInstalled);
    host.mSpecialCamTint = [](Ekr::u32 viewport)
    { return Ekr::Math::tVec4f(f32(viewport), 0.5f, 0.25f, 1.0f); };
    bullet.fQueryInstanceVector(out, Ekr::tStringPtr("SpecialCamTint"), 1);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 0.5f);
    EXPECT_EQ(out.z, 0.25f);
    EXPECT_EQ(out.w, 1.0f);
    bullet.fQueryInstanceVector(out, Ekr::tStringPtr("OtherTint"), 1);
    EXPECT_EQ(out.x + out.y + out.z + out.w, 0.0f);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST(ProjectileImpactEffects, SeventeenNamesFromTheFirstToTheLast)
{
    std::vector<std::string> names;
    tProjectileLogic::fPreloadImpactEffects([&](const char* effect) { names.emplace_back(effect); });
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.front(), "ac_impact_minirock");
    EXPECT_EQ(names[8], "ShellExplosion1");
    EXPECT_EQ(names.back(), "WW1_Ger_Flak_88_Explosion");
}

TEST(ProjectilePieceImpulse, ClampedToTheLimitUnlessTheLimitIsZero)
{
    using Ekr::f32;
    using Ekr::Math::tVec3f;
    struct tCase
    {
        tVec3f mVelocity;
        f32 mLimit;
        tVec3f mImpulse;
    };
    const tCase cases[] = {
        {tVec3f(300.0f, 0.0f, 400.0f), 100.0f, tVec3f(60.0f, 0.0f, 80.0f)},
        {tVec3f(30.0f, 0.0f, 40.0f), 100.0f, tVec3f(30.0f, 0.0f, 40.0f)},
        {tVec3f(300.0f, 0.0f, 400.0f), 0.0f, tVec3f(300.0f, 0.0f, 400.0f)},
    };
    for (const tCase& c : cases)
    {
        const tVec3f impulse = tProjectileLogic::fPieceImpulse(c.mVelocity, c.mLimit);
        EXPECT_NEAR((impulse - c.mImpulse).fLength(), 0.0f, 1e-4f) << c.mLimit;
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(ProjectileLogic, EffectSystemsWaitPausedUntilTheProjectileHasADescriptor)
{
    for (const bool described : {false, true})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem> trail(new Ekr::Effects::tFxSystem());
        entity->fAddChild(trail.fGetRawPtr());
        tBulletLogic* bullet = new tBulletLogic();
        tShotData shot(0);
        if (described)
        {
            shot.mDesc = tWeaponDesc::fCreate();
        }
        bullet->fSetShotData(shot);
        entity->fAcquireLogic(bullet);
        entity->fAttachAndSpawn(&fRoot());
        EXPECT_EQ(bullet->fFxSystems().fCount(), 1u);
        EXPECT_TRUE(trail->fHasAnyGameTag(tProjectileLogic::cTagProjectile));
        EXPECT_EQ(trail->fPaused(), !described) << described;
        bullet->fLaunch();
        EXPECT_FALSE(trail->fPaused()) << "launched";
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(ProjectileLogic, TheWeaponKnowsItsLiveShotsAndSharesItsLightWithTheirBlasts)
{
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mExplosionRadius = 3.0f;
    desc->mExplosionGrowRate = 30.0f;
    desc->mExplosionLightSize = 2.0f;
    desc->mExplosionLightCollapseTime = 0.5f;
    Ekr::tRefCounterPtr<tWeapon> weapon(new tWeapon(*desc, tWeaponCreateParams()));
    tShotData shot(0);
    shot.mDesc = desc;
    shot.mWeapon = weapon;
    tBulletLogic* bullet = new tBulletLogic();
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    bullet->fSetShotData(shot);
    entity->fAcquireLogic(bullet);
    entity->fAttachAndSpawn(&fRoot());
    fKeep(bullet);
    weapon->fAddLiveProjectile(bullet);
    EXPECT_EQ(weapon->fLiveProjectileCount(), 1u);
    bullet->fOnHit(nullptr);
    EXPECT_EQ(weapon->fLiveProjectileCount(), 0u) << "an ended shot leaves the list";
    fFrame(0.0f);
    // The blast restarted the weapon's shared light with the descriptor's size.
    tLightEffectLogic* light = weapon->fProjectileLight(fRoot());
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->fIsOn());
    EXPECT_FLOAT_EQ(light->fSize(), 2.0f);
    EXPECT_EQ(weapon->fProjectileLight(fRoot()), light) << "one light per weapon";
    weapon->fOnDelete();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The level's default box: x and z within 500, y within 100, sides included.
class ProjectileInALevel : public tProjectileLevelScene
{
};

TEST_F(ProjectileInALevel, LeavingTheLevelEndsABulletWithOnlyItsEndSound)
{
    tBulletLogic* bullet = new tBulletLogic();
    bullet->fSetFirstStepFraction(255);
    fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 495.0f), tVec3f(0.0f, 0.0f, 50.0f));
    fFrame(0.1f);
    EXPECT_FALSE(bullet->fIsEndPending()) << "z = 500 is inside";
    fFrame(0.1f);
    EXPECT_TRUE(bullet->fIsEndPending()) << "z = 505 is outside";
    fFrame(0.1f);
    EXPECT_TRUE(bullet->fIsDead());
    EXPECT_TRUE(mEffects.empty());
    EXPECT_EQ(mSounds, (std::vector<Ekr::u32>{tProjectileLogic::cLaunchEvent, tProjectileLogic::cEndEvent}));
}

// A long step that leaves the box meets a target on the way out: the hit is dealt there, whether
// the leaving step found it or the step after it flew out while the found hit was held. Steps of
// 10 m; the target's ray meets it half way along the step.
TEST_F(ProjectileInALevel, AStepOutOfTheBoxStillDealsTheHitOnItsWay)
{
    struct tCase
    {
        const char* mName;
        f32 mStart;
    };
    // 495 -> 505 meets it at 500, on the box's side; 487 -> 497 at 492, then 492 -> 502 leaves.
    const tCase cCases[] = {{"found by the leaving step", 495.0f},
                            {"found inside, the held step leaves", 487.0f}};
    for (const tCase& c : cCases)
    {
        SCOPED_TRACE(c.mName);
        tHalfWayTarget* target =
            new tHalfWayTarget(tAabbf(tVec3f(-1.0f, -1.0f, c.mStart), tVec3f(1.0f, 1.0f, c.mStart + 10.0f)),
                               tVec3f(0.0f, 0.0f, -1.0f));
        target->fAttachAndSpawn(&fRoot());
        tBulletLogic* bullet = new tBulletLogic();
        bullet->fSetFirstStepFraction(255);
        bullet->mHitEffectOverride = Ekr::tStringPtr("Spark");
        mEffects.clear();
        mEffectPositions.clear();
        fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, c.mStart), tVec3f(0.0f, 0.0f, 100.0f));
        for (int frame = 0; frame < 3; ++frame)
        {
            fFrame(0.1f);
        }
        EXPECT_EQ(mEffects, std::vector<std::string>{"Spark"});
        EXPECT_NEAR(mEffectPositions.empty() ? 0.0f : mEffectPositions[0].z, c.mStart + 5.0f, 1e-3f)
            << "dealt where it met the target";
        EXPECT_TRUE(bullet->fIsDead());
        target->fDelete();
        fFrame(0.0f);
    }
}

// Without the host's sound hook the projectile plays on a source of its own below its entity,
// made at launch and kept by a split-off child; nothing is made under the perf switch.
TEST_F(ProjectileInALevel, WithoutASoundHookTheProjectileSoundsFromItsOwnSource)
{
    mHost.mPostAudioEvent = nullptr;
    tShotData shot(0);
    shot.mDesc = tWeaponDesc::fCreate();
    tBulletLogic* bullet = new tBulletLogic();
    fSpawnProjectile(bullet, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 10.0f));
    bullet->fSetShotData(shot);
    Ekr::tAudioSource* source = bullet->fAudioSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->fParent(), bullet->fOwnerEntity());
    bullet->fSetShotData(shot);
    EXPECT_EQ(bullet->fAudioSource(), source) << "one source a projectile";

    tBulletLogic* split = new tBulletLogic();
    fSpawnProjectile(split, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 10.0f));
    split->fInheritFrom(*bullet);
    EXPECT_EQ(split->fAudioSource(), source);
    EXPECT_EQ(bullet->fAudioSource(), nullptr);
    fFrame(0.1f);
    EXPECT_EQ(source->fParent(), split->fOwnerEntity()) << "reparented at the next tick";
    split->fOwnerEntity()->fDelete();
    fFrame(0.1f);
    EXPECT_EQ(split->fAudioSource(), nullptr);

    Ekr::tScopedDevVar quiet("Perf_Audio_DisableProjectileAway", "true");
    tBulletLogic* silent = new tBulletLogic();
    fSpawnProjectile(silent, tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 10.0f));
    silent->fSetShotData(shot);
    EXPECT_NE(silent->fAudioSource(), nullptr) << "made, but the launch posts nothing";
}

// Tracers ride on their projectile and count while they are in a scene; stopping takes only
// the tracers away (at the scene graph's next tick, as every deletion).
TEST_F(ProjectileInALevel, TracersCountWhileInASceneAndStopWithoutTheirProjectile)
{
    const Ekr::s32 before = tTracerEntity::fLiveCount();
    tBulletLogic* bullet = new tBulletLogic();
    fSpawnProjectile(bullet, tVec3f(1.0f, 2.0f, 3.0f), tVec3f(0.0f, 0.0f, 10.0f));
    Ekr::tEntity& entity = *bullet->fOwnerEntity();
    Ekr::tEntity* other = new Ekr::tEntity();
    other->fAttachAndSpawn(&entity);
    const tTracerEntity* first = tTracerEntity::fAttach(entity, 2);
    tTracerEntity::fAttach(entity, 5);
    EXPECT_EQ(tTracerEntity::fLiveCount(), before + 2);
    EXPECT_EQ(first->fType(), 2u);
    EXPECT_EQ(first->fStart(), tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(tTracerEntity::fStopAll(entity), 2u);
    fFrame(0.01f); // deletions wait for the scene graph's tick
    EXPECT_EQ(tTracerEntity::fLiveCount(), before);
    EXPECT_EQ(entity.fChildCount(), 1u) << "the other child stays";
    tTracerEntity::fAttach(entity, 1);
    entity.fDelete();
    fFrame(0.01f);
    EXPECT_EQ(tTracerEntity::fLiveCount(), before) << "deleted with the projectile";
}

TEST_F(ProjectileInALevel, TheHallwayRocketMayLeaveTheBoxOnlyOnTheHallwaySide)
{
    for (const f32 z : {600.0f, -600.0f})
    {
        tHallwayRocketLogic* rocket = new tHallwayRocketLogic(tHallwayLevelPtr());
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(tVec3f(0.0f, 0.0f, z));
        rocket->fSetForceFired(true);
        rocket->fSetShotData(tShotData(0));
        entity->fAcquireLogic(rocket);
        entity->fAttachAndSpawn(&fRoot());
        fKeep(rocket);
        rocket->fInitPhysics();
        fFrame(0.1f);
        fFrame(0.1f);
        EXPECT_EQ(rocket->fIsDead(), z < 0.0f) << z;
    }
}
} // namespace
} // namespace Gav
