#include "game/projectile/tLaserLogic.hpp"

#include "game/projectile/ProjectileScene_test.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

TEST(LaserLogic, AnAimPointOnTheMuzzlePointsTheBeamStraightDown)
{
    EXPECT_EQ(tLaserLogic::fExtraLength(), 5.0f) << "the default extra length";
    const Ekr::tRefCounterPtr<tLaserLogic> laser(new tLaserLogic());
    laser->fSetBeam(tVec3f(1.0f, 2.0f, 3.0f), tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(laser->fDirection(), tVec3f(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(laser->fEffectiveLength(), 5.0f, 1e-5f);
    const tVec3f end = laser->fEndPoint();
    EXPECT_NEAR(end.y, -3.0f, 1e-5f);

    // Aimed 3 along x then 4 along z: length 5, the box reaching 10 along the beam.
    laser->fSetBeam(tVec3f(0.0f), tVec3f(3.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(laser->fLength(), 5.0f);
    EXPECT_NEAR(laser->fDirection().x, 0.6f, 1e-6f);
    EXPECT_NEAR(laser->fDirection().z, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(laser->fEffectiveLength(), 10.0f);
}

// The box's first two axes are the width (at least 0.01; 1 without a weapon), the third the
// length; its centre is halfway along the beam.
TEST(LaserLogic, TheBeamBoxIsAtLeastAHundredthWide)
{
    const Ekr::tRefCounterPtr<tWeaponDesc> weapon = tWeaponDesc::fCreate();
    const Ekr::tRefCounterPtr<tLaserLogic> laser(new tLaserLogic());
    laser->fSetBeam(tVec3f(0.0f, 1.0f, 0.0f), tVec3f(0.0f, 1.0f, 15.0f));
    struct tCase
    {
        const tWeaponDesc* mWeapon;
        f32 mBeamWidth;
        f32 mWidth;
    };
    for (const tCase& c : {tCase{nullptr, 0.0f, 1.0f}, tCase{weapon.fGetRawPtr(), 0.0f, 0.01f},
                           tCase{weapon.fGetRawPtr(), 0.5f, 0.5f}})
    {
        weapon->mBeamWidth = c.mBeamWidth;
        tLaserLogic::tFireRecord record(1);
        record.mDesc = tWeaponDescPtr(const_cast<tWeaponDesc*>(c.mWeapon));
        laser->fSetFireRecord(record);
        const Ekr::Math::tMat3f box = laser->fBeamMatrix();
        EXPECT_NEAR(box.fXAxis().fLength(), c.mWidth, 1e-6f) << c.mBeamWidth;
        EXPECT_NEAR(box.fYAxis().fLength(), c.mWidth, 1e-6f) << c.mBeamWidth;
        EXPECT_NEAR(box.fZAxis().fLength(), 20.0f, 1e-4f);
        EXPECT_NEAR(box.fTranslation().z, 10.0f, 1e-4f);
        EXPECT_NEAR(box.fTranslation().y, 1.0f, 1e-5f);
    }
}

// A unit the beam hit shortens it; once the search finds it no more (it walked away) the beam
// keeps that length until a new obstacle is found or the unit is gone.
TEST(LaserLogic, AHeldObstacleShortensTheBeamUntilReplacedOrGone)
{
    const Ekr::tRefCounterPtr<tLaserLogic> laser(new tLaserLogic());
    laser->fSetBeam(tVec3f(0.0f), tVec3f(0.0f, 0.0f, 15.0f));
    Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    laser->fTakeHit(unit.fGetRawPtr(), 0.25f, tVec3f(0.0f, 0.0f, -2.0f), 1, 3);
    EXPECT_FLOAT_EQ(laser->fEffectiveLength(), 5.0f);
    EXPECT_EQ(laser->fHit().mNormal, tVec3f(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(laser->fHit().mPoint.z, 5.0f, 1e-5f);
    EXPECT_EQ(laser->fHit().mSurfaceType, 3);

    laser->fTakeHit(nullptr, 0.9f, tVec3f(0.0f, 1.0f, 0.0f), 1, 3);
    laser->fTakeHit(unit.fGetRawPtr(), 1.5f, tVec3f(0.0f, 1.0f, 0.0f), 1, 3);
    EXPECT_FLOAT_EQ(laser->fEffectiveLength(), 5.0f) << "nothing new in range";

    const Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tEntity());
    laser->fTakeHit(wall.fGetRawPtr(), 0.5f, tVec3f(0.0f), 2, 7);
    EXPECT_FLOAT_EQ(laser->fEffectiveLength(), 10.0f);
    EXPECT_EQ(laser->fHit().mNormal, tVec3f(0.0f, 0.0f, 1.0f)) << "no normal: along the beam";

    laser->fTakeHit(unit.fGetRawPtr(), 0.25f, tVec3f(0.0f, 1.0f, 0.0f), 1, 3);
    unit.fRelease();
    EXPECT_FLOAT_EQ(laser->fEffectiveLength(), 20.0f) << "the unit is gone";
}

using LaserScene = tProjectileScene;

// A beam fired by team 0 from the origin along z: the enemy standing in it stops the beam and
// takes the shot's damage every act step while it stands there; a unit of
// the firing team in front of it is passed through and left unharmed.
TEST_F(LaserScene, TheBeamStopsAtTheFirstEnemyAndDamagesWhatItsBoxTouches)
{
    tUnitLogic* friendly = fSpawnUnit(tVec3f(0.0f, 0.0f, 4.0f), 0, 100.0f);
    tUnitLogic* enemy = fSpawnUnit(tVec3f(0.0f, 0.0f, 10.0f), 1, 100.0f);
    tLaserLogic::tFireRecord record(0);
    record.mDesc = tWeaponDesc::fCreate();
    Ekr::tRefCounterPtr<tLaserLogic> laser(new tLaserLogic());
    laser->fSetFireRecord(record);
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(laser.fGetRawPtr());
    entity->fAttachAndSpawn(&fRoot());
    EXPECT_TRUE(entity->fHasAnyGameTag(tLaserLogic::cTagBeamPiece));
    laser->fSetBeam(tVec3f(0.0f), tVec3f(0.0f, 0.0f, 15.0f));

    // The first frame finds the obstacle; the next ones search with the shortened box.
    for (int frame = 0; frame < 3; ++frame)
    {
        fFrame(0.02f);
    }
    // The rays see the enemy's body (its volume lies in the shapes' set, which rays pass), whose
    // own test answers half way along the full beam of 15 + 5.
    EXPECT_EQ(laser->fHit().mEntity.fGetEntity(), enemy->fOwnerEntity()->fChild(1));
    EXPECT_EQ(laser->fHit().mLogicEntity.fGetEntity(), enemy->fOwnerEntity());
    EXPECT_FLOAT_EQ(laser->fHit().mFraction, 0.5f);
    EXPECT_NEAR(laser->fEffectiveLength(), 10.0f, 1e-4f);
    EXPECT_NEAR(entity->fGetPosition().z, 5.0f, 1e-4f) << "the box is centred on the shortened beam";
    EXPECT_LT(enemy->fHitPoints(), 100.0f);
    EXPECT_EQ(friendly->fHitPoints(), 100.0f);

    const f32 before = enemy->fHitPoints();
    fFrame(0.02f);
    EXPECT_LT(enemy->fHitPoints(), before) << "a beam keeps dealing damage";
    fRoot().fClearChildren();
    fFrame(0.0f);
}

// The beam is placed and searched as the obstacle found in the same frame ends it: on the first
// frame of a beam fired from the origin along z (15 + 5 long), a wall whose test answers half
// way cuts it to 10 (the box centred at 5), and the enemy standing at 15 behind the wall is
// never hurt.
TEST_F(LaserScene, TheWallFoundOnTheFirstFrameShieldsWhatStandsBehindIt)
{
    tUnitLogic* enemy = fSpawnUnit(tVec3f(0.0f, 0.0f, 15.0f), 1, 100.0f);
    Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tEntity());
    wall->fAddChild(new tHalfWayTarget(
        Ekr::Math::tAabbf(tVec3f(-2.0f, -2.0f, -0.1f), tVec3f(2.0f, 2.0f, 0.1f)), tVec3f(0.0f, 0.0f, -1.0f)));
    wall->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    wall->fAttachAndSpawn(&fRoot());
    tLaserLogic::tFireRecord record(0);
    record.mDesc = tWeaponDesc::fCreate();
    Ekr::tRefCounterPtr<tLaserLogic> laser(new tLaserLogic());
    laser->fSetFireRecord(record);
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(laser.fGetRawPtr());
    entity->fAttachAndSpawn(&fRoot());
    laser->fSetBeam(tVec3f(0.0f), tVec3f(0.0f, 0.0f, 15.0f));
    fFrame(0.02f);
    EXPECT_NEAR(entity->fGetPosition().z, 5.0f, 1e-4f) << "drawn up to the wall from the first frame";
    for (int frame = 0; frame < 3; ++frame)
    {
        fFrame(0.02f);
    }
    EXPECT_NE(laser->fHit().mEntity.fGetEntity(), nullptr);
    EXPECT_NEAR(laser->fEffectiveLength(), 10.0f, 1e-4f);
    EXPECT_EQ(enemy->fHitPoints(), 100.0f);
    fRoot().fClearChildren();
    fFrame(0.0f);
}

// The impact effect is asked for at the beam's end, turned by the hit's normal, while an
// obstacle is held, and no more once the obstacle is gone.
TEST_F(LaserScene, TheImpactEffectPlaysAtTheEndWhileTheBeamHitsSomething)
{
    tLaserLogic::tFireRecord record(0);
    record.mDesc = tWeaponDesc::fCreate();
    record.mDesc->mEffectName = Ekr::tStringPtr("laser_impact");
    Ekr::tRefCounterPtr<tLaserLogic> laser(new tLaserLogic());
    laser->fSetFireRecord(record);
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(laser.fGetRawPtr());
    entity->fAttachAndSpawn(&fRoot());
    laser->fSetBeam(tVec3f(0.0f), tVec3f(0.0f, 0.0f, 15.0f));
    fFrame(0.02f);
    EXPECT_TRUE(mEffects.empty()) << "nothing hit";

    Ekr::tRefCounterPtr<Ekr::tEntity> wall(new Ekr::tEntity());
    laser->fTakeHit(wall.fGetRawPtr(), 0.5f, tVec3f(0.0f, 0.0f, -2.0f), 1, 3);
    fFrame(0.02f);
    ASSERT_EQ(mEffects.size(), 1u);
    EXPECT_EQ(mEffects[0], "laser_impact");
    EXPECT_NEAR(mEffectPositions[0].z, 10.0f, 1e-4f) << "half of the full 20 m beam";
    EXPECT_EQ(mEffectNormals[0], tVec3f(0.0f, 0.0f, -1.0f));

    wall.fRelease();
    fFrame(0.02f);
    EXPECT_EQ(mEffects.size(), 1u) << "no obstacle, no effect";
    fRoot().fClearChildren();
    fFrame(0.0f);
}
} // namespace
} // namespace Gav
