/*
 * Drives explosions and light effects frame by frame in a projectile scene and checks the hit
 * points, lights and deletions that result. Explosions are fully set up before their entity is
 * spawned under the scene root, and from then on fFrame alone moves them forward. Light effects
 * are spawned directly through tLightEffectLogic and read back through the handle it fills. Loops
 * that reuse the scene clear the root and run a zero-length frame between passes, so one pass
 * leaves nothing for the next to count.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/weapon/tLightEffectLogic.hpp"

#include "engine/gfxscene/tLightEntity.hpp"

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

class ExplosionLogic : public tProjectileScene
{
protected:
    // Spawns an explosion under the scene root and returns its logic for the test to inspect.
    // Size, growth, shot and light are set before fAttachAndSpawn, so they are in place when the
    // logic spawns. A descriptor in the shot takes precedence over fullSize, as the descriptor
    // test shows.
    tExplosionLogic* fSpawnExplosion(const tShotData& shot, f32 fullSize, f32 growRate, f32 lightSize = -1.0f)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tExplosionLogic* explosion = new tExplosionLogic();
        explosion->fSetFullSize(fullSize);
        explosion->fSetGrowRate(growRate);
        explosion->fSetShotData(shot);
        // The default of -1 leaves fSetLight uncalled, while 0 does call it with an empty size.
        // The two ways of having no light are therefore distinct cases for the light test.
        if (lightSize >= 0.0f)
        {
            explosion->fSetLight(lightSize, 0.5f, Ekr::Math::tVec4f(1.0f, 0.5f, 0.0f, 1.0f));
        }
        entity->fAcquireLogic(explosion);
        entity->fAttachAndSpawn(&fRoot());
        fKeep(explosion);
        return explosion;
    }
    Ekr::u32 fLights()
    {
        // Counts the children whose logic casts to a light entity; the explosion's own entity is
        // visited too but adds 0.
        Ekr::u32 lights = 0;
        fRoot().fForEachChild([&](Ekr::tEntity& child)
                              { lights += Ekr::fLogicCast<Ekr::Gfx::tLightEntity>(&child) != nullptr ? 1 : 0; });
        return lights;
    }
};

TEST_F(ExplosionLogic, EachUnitLosesHitPointsOnceScaledByTheFalloff)
{
    tUnitLogic* centre = fSpawnUnit(tVec3f(0.0f, 0.0f, 0.0f), 1, 100.0f);
    tUnitLogic* side = fSpawnUnit(tVec3f(5.0f, 0.0f, 0.0f), 1, 100.0f);
    // Starts at 0 hit points inside the blast, so the check for exactly 0 below would catch damage
    // that drives a unit negative.
    tUnitLogic* friendDead = fSpawnUnit(tVec3f(1.0f, 0.0f, 0.0f), 1, 0.0f);
    tUnitLogic* hero = fSpawnUnit(tVec3f(0.0f, 0.0f, 1.0f), 1, 100.0f, 0, new tHeroNotTakenOver());
    // No descriptor: "HitPoints" (20) times (1 - b^2): b = 0 at the centre; the side unit
    // (registering no collision shapes) stands 5 from the centre of a blast of 10: 0.75 x 20.
    tExplosionLogic* explosion = fSpawnExplosion(tShotData(0), 10.0f, 20.0f);
    // Holds a reference so that the entity can still be asked for its scene graph after the
    // explosion has left the scene.
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(explosion->fOwnerEntity());
    // Twelve steps give repeated damage time to show: a second hit would take the side unit from
    // 85 to 70.
    for (int frame = 0; frame < 12; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_FLOAT_EQ(centre->fHitPoints(), 80.0f);
    EXPECT_FLOAT_EQ(side->fHitPoints(), 85.0f);
    EXPECT_FLOAT_EQ(friendDead->fHitPoints(), 0.0f);
    EXPECT_FLOAT_EQ(hero->fHitPoints(), 100.0f) << "a hero no player has taken over is no target";
    fFrame(0.1f);
    EXPECT_EQ(entity->fSceneGraph(), nullptr) << "grown to full size: deleted";
}

TEST_F(ExplosionLogic, WithADescriptorHitPointsHaveNoEffect)
{
    tUnitLogic* unit = fSpawnUnit(tVec3f(0.0f, 0.0f, 0.0f), 1, 100.0f);
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    // The descriptor's 7 is the damage expected at the centre, where the falloff is 1: 100 - 7 =
    // 93.
    desc->mDifficultyDamage[0] = 7.0f;
    desc->mExplosionRadius = 10.0f;
    desc->mExplosionGrowRate = 40.0f;
    tShotData shot(0);
    shot.mDesc = desc;
    // Size and growth of 1 are passed only to be overruled; the explosion reports the descriptor's
    // 10.
    tExplosionLogic* explosion = fSpawnExplosion(shot, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(explosion->fFullSize(), 10.0f) << "the descriptor's size";
    // Set after spawning and far above the unit's 100 hit points, so the unit would not end at 93
    // if this value counted.
    explosion->fSetHitPoints(500.0f);
    for (int frame = 0; frame < 6; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_FLOAT_EQ(unit->fHitPoints(), 93.0f);
}

TEST_F(ExplosionLogic, ALightOnlyForAPositiveSize)
{
    // Covers a light that was not set, one set with size 0 and one set with size 2; only the last
    // may appear under the root.
    for (const f32 size : {-1.0f, 0.0f, 2.0f})
    {
        fSpawnExplosion(tShotData(0), 5.0f, 100.0f, size);
        fFrame(0.0f);
        EXPECT_EQ(fLights(), size > 0.0f ? 1u : 0u) << size;
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}

TEST_F(ExplosionLogic, LightEffectsExpandCollapseAndPersist)
{
    // One row per timing. mSpawnInner is the inner radius after a zero-length first frame,
    // mInnerAfter the one after time has passed; the outer radius is checked as twice the inner,
    // so 2.25 goes with 4.5.
    struct tCase
    {
        f32 mExpand;
        f32 mCollapse;
        bool mPersistent;
        f32 mSpawnInner;
        f32 mInnerAfter;
        bool mDeleted;
        bool mOn;
        const char* mLabel;
    };
    // Size 4, looked at after the first update. Expand 0 starts full, then shrinks: after 0.25 s of a 1 s collapse c = 0.75,
    // radius 4 x 0.5625 = 2.25. A collapse of 0 sits at radius 0, neither deleted nor off.
    // Expanding over 1 s: 0.5 s in, c = 0.5, radius 1. Past the collapse: deleted, or off.
    const tCase cases[] = {
        {0.0f, 1.0f, false, 4.0f, 2.25f, false, true, "no expand time"},
        {0.0f, 0.0f, false, 0.0f, 0.0f, false, true, "no collapse time"},
        {1.0f, 1.0f, false, 0.0f, 1.0f, false, true, "expanding"},
    };
    for (const tCase& c : cases)
    {
        tLightEffectHandle handle;
        tLightEffectLogic::fSpawn(handle, Ekr::Math::tMat3f::cIdentity, fRoot(), Ekr::Math::tVec4f(1.0f),
                                  4.0f, c.mExpand, c.mCollapse, c.mPersistent);
        fFrame(0.0f);
        auto* light = Ekr::fLogicCast<Ekr::Gfx::tLightEntity>(handle.fEntity());
        ASSERT_NE(light, nullptr) << c.mLabel;
        EXPECT_FLOAT_EQ(light->fLightDesc().mRadii.x, c.mSpawnInner) << c.mLabel;
        if (c.mExpand > 0.0f)
        {
            // Half of the 1 s expansion: c = 0.5 and 4 x 0.5 x 0.5 = 1.
            fFrame(0.5f);
        }
        else
        {
            // A zero-length frame adds no time, so the next step still stands 0.25 s into the
            // collapse.
            fFrame(0.0f);
            fFrame(0.25f);
        }
        EXPECT_FLOAT_EQ(light->fLightDesc().mRadii.x, c.mInnerAfter) << c.mLabel;
        EXPECT_FLOAT_EQ(light->fLightDesc().mRadii.y, 2.0f * c.mInnerAfter) << c.mLabel;
        EXPECT_EQ(light->fSceneGraph() == nullptr, c.mDeleted) << c.mLabel;
        EXPECT_EQ(light->fOn(), c.mOn) << c.mLabel;
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
    // Past its collapse a plain light is deleted, a persistent one switched off and kept.
    for (const bool persistent : {false, true})
    {
        tLightEffectHandle handle;
        tLightEffectLogic::fSpawn(handle, Ekr::Math::tMat3f::cIdentity, fRoot(), Ekr::Math::tVec4f(1.0f),
                                  4.0f, 0.0f, 0.5f, persistent);
        fFrame(0.0f);
        // Steps past the whole 0.5 s collapse at once; the two frames that follow let the deletion
        // or switching off take effect before the check.
        fFrame(0.6f);
        fFrame(0.1f);
        fFrame(0.0f);
        auto* light = Ekr::fLogicCast<Ekr::Gfx::tLightEntity>(handle.fEntity());
        EXPECT_EQ(light->fSceneGraph() == nullptr, !persistent) << persistent;
        if (persistent)
        {
            EXPECT_FALSE(light->fOn());
            // Clearing the flag on a light that is already off must delete it on the next update,
            // even one of zero length.
            handle.fLogic()->fSetPersistent(false);
            fFrame(0.0f);
            EXPECT_EQ(light->fSceneGraph(), nullptr) << "no longer persistent while off: deleted";
        }
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}
} // namespace
} // namespace Gav
