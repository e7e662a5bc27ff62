#include "game/weapon/tLaserLogic.hpp"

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
        laser->fSetFireRecord({1, c.mWeapon, nullptr});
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
} // namespace
} // namespace Gav
