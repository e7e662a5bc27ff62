#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/tCannonWeapon.hpp"
#include "game/weapon/tDirectFireWeapon.hpp"
#include "game/weapon/tFakeWeaponTargetServices_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;
using Math::tVec3f;
using Math::tVec4f;

// Debug geometry that keeps what it is given.
class tRecordingDraw : public tDebugDraw
{
public:
    struct tLine
    {
        tVec3f mFrom;
        tVec3f mTo;
        tVec4f mColour;
    };
    void fAddSphere(const Math::tSpheref& sphere, const tVec4f& colour) override
    {
        mSpheres.push_back(sphere);
        mSphereColours.push_back(colour);
    }
    void fAddLine(const tVec3f& from, const tVec3f& to, const tVec4f& colour) override
    {
        mLines.push_back({from, to, colour});
    }
    std::vector<Math::tSpheref> mSpheres;
    std::vector<tVec4f> mSphereColours;
    std::vector<tLine> mLines;
};

tWeaponDescPtr fGun()
{
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mClipSize = 5;
    desc->mAIClipSize = 5;
    desc->mPoolSize = -1;
    desc->mMinPitch = -90.0f;
    desc->mMaxPitch = 90.0f;
    return desc;
}

void fExpectColour(const tVec4f& colour, f32 r, f32 g, f32 b, const char* label)
{
    EXPECT_EQ(colour.x, r) << label;
    EXPECT_EQ(colour.y, g) << label;
    EXPECT_EQ(colour.z, b) << label;
    EXPECT_EQ(colour.w, 1.0f) << label;
}

// The state colour walks the fire state in its order: what cannot fire is red before anything
// else; an override is white; a weapon that does not want to fire is orange; then no target
// (yellow), the aim delay (cyan), an aim off the target (magenta), and ready is white.
TEST(WeaponDebugDraw, TheStateColourFollowsTheFireState)
{
    const tWeaponDescPtr desc = fGun();
    const tRefCounterPtr<tDirectFireWeapon> gun(new tDirectFireWeapon(*desc, tWeaponCreateParams()));
    const tRefCounterPtr<tEntity> target(new tEntity());
    target->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));

    fExpectColour(gun->fDebugStateColour(), 1.0f, 0.5f, 0.0f, "trigger not held");
    gun->fSetEnabled(false);
    fExpectColour(gun->fDebugStateColour(), 1.0f, 0.0f, 0.0f, "disabled cannot fire");
    gun->fSetEnabled(true);
    gun->fSetTriggerHeld(true);
    fExpectColour(gun->fDebugStateColour(), 1.0f, 1.0f, 0.0f, "no target");

    // Taking the target waits out a cooldown of 2 s.
    tFakeWeaponTargetServices cooldown;
    cooldown.mTargetCooldown = [](tLogic&) { return 2.0f; };
    gun->fSetCandidateTarget(target.fGetRawPtr());
    gun->fUpdate(0.0f);
    cooldown.fEnd();
    ASSERT_TRUE(gun->fHasTarget());
    fExpectColour(gun->fDebugStateColour(), 0.0f, 1.0f, 1.0f, "aim delay");
    gun->fUpdate(2.5f);
    fExpectColour(gun->fDebugStateColour(), 1.0f, 1.0f, 1.0f, "ready straight ahead");
    target->fMoveTo(tVec3f(0.0f, 0.0f, -10.0f));
    gun->fUpdate(0.0f);
    fExpectColour(gun->fDebugStateColour(), 1.0f, 0.0f, 1.0f, "behind: not aiming near");
    gun->fSetAIFireOverride(true);
    fExpectColour(gun->fDebugStateColour(), 1.0f, 1.0f, 1.0f, "override");
    gun->fSetAmmoCount(0);
    fExpectColour(gun->fDebugStateColour(), 1.0f, 0.0f, 0.0f, "empty");
}

// Under "Debug_Weapons_RenderTargets" the update draws a sphere of radius 1 at the first muzzle
// and, for a direct-fire weapon with a target, a line from each muzzle to the aim point; with
// the switch off nothing is drawn.
TEST(WeaponDebugDraw, ADirectFireWeaponDrawsItsMuzzleAndALinePerMuzzle)
{
    tRecordingDraw draw;
    tDebugDraw::fSetInstance(&draw);
    const tWeaponDescPtr desc = fGun();
    const tRefCounterPtr<tEntity> left(new tEntity());
    const tRefCounterPtr<tEntity> right(new tEntity());
    left->fMoveTo(tVec3f(-1.0f, 2.0f, 0.0f));
    right->fMoveTo(tVec3f(1.0f, 2.0f, 0.0f));
    tWeaponCreateParams params;
    params.mMuzzleCount = 2;
    params.mMuzzles.emplace_back().mEntity.fReset(left.fGetRawPtr());
    params.mMuzzles.emplace_back().mEntity.fReset(right.fGetRawPtr());
    const tRefCounterPtr<tDirectFireWeapon> gun(new tDirectFireWeapon(*desc, params));
    const tRefCounterPtr<tEntity> target(new tEntity());
    target->fMoveTo(tVec3f(0.0f, 2.0f, 30.0f));
    gun->fSetTriggerHeld(true);
    gun->fSetCandidateTarget(target.fGetRawPtr());

    gun->fUpdate(0.0f);
    EXPECT_TRUE(draw.mSpheres.empty() && draw.mLines.empty()) << "the switch is off";

    // A second on the barrel brings it up from its lowest pitch to the level target.
    tWeapon::fRenderTargetsVar().mValue = 1;
    gun->fUpdate(1.0f);
    tWeapon::fRenderTargetsVar().mValue = 0;
    tDebugDraw::fSetInstance(nullptr);
    ASSERT_EQ(draw.mSpheres.size(), 1u);
    EXPECT_EQ(draw.mSpheres[0].mCenter, tVec3f(-1.0f, 2.0f, 0.0f));
    EXPECT_EQ(draw.mSpheres[0].mRadius, 1.0f);
    fExpectColour(draw.mSphereColours[0], 1.0f, 1.0f, 1.0f, "ready");
    ASSERT_EQ(draw.mLines.size(), 2u);
    EXPECT_EQ(draw.mLines[0].mFrom, tVec3f(-1.0f, 2.0f, 0.0f));
    EXPECT_EQ(draw.mLines[1].mFrom, tVec3f(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(draw.mLines[0].mTo, tVec3f(0.0f, 2.0f, 30.0f));
    EXPECT_EQ(draw.mLines[1].mTo, tVec3f(0.0f, 2.0f, 30.0f));
}

// A cannon at 30 degrees, 20 units a second under 9.8: the shell is back at its height after
// 2 x 20 x sin 30 / 9.8 = 2.0408 s, 20 cos 30 x 2.0408 = 35.347 along +z. The arc is drawn in
// steps of 1/30 s, the last one cut at the flight time: 62 lines, the first leaving the muzzle.
TEST(WeaponDebugDraw, ACannonDrawsItsPredictedArcInThirtiethsOfASecond)
{
    const tWeaponDescPtr desc = fGun();
    desc->mWeaponType = 1;
    desc->mProjectileSpeed = 20.0f;
    desc->mGravity = -9.8f;
    const tRefCounterPtr<tCannonWeapon> cannon(new tCannonWeapon(*desc, tWeaponCreateParams()));
    const f32 flight = 2.0f * 20.0f * 0.5f / 9.8f;
    const f32 reach = 20.0f * std::cos(0.5235988f) * flight;
    const tRefCounterPtr<tEntity> target(new tEntity());
    target->fMoveTo(tVec3f(0.0f, 0.0f, reach));
    cannon->fSetCandidateTarget(target.fGetRawPtr());
    cannon->fUpdate(0.0f);
    ASSERT_NEAR(cannon->fTargetPitch(), 30.0f, 1e-2f);
    cannon->fSetPitchClamped(30.0f);

    const tVec3f launch = cannon->fLaunchVelocity();
    EXPECT_NEAR(launch.x, 0.0f, 1e-5f);
    EXPECT_NEAR(launch.y, 10.0f, 1e-4f);
    EXPECT_NEAR(launch.z, 20.0f * std::cos(0.5235988f), 1e-4f);

    tRecordingDraw draw;
    cannon->fDebugDrawTargets(draw);
    ASSERT_EQ(draw.mSpheres.size(), 1u);
    ASSERT_EQ(draw.mLines.size(), 62u);
    EXPECT_EQ(draw.mLines.front().mFrom, tVec3f(0.0f, 0.0f, 0.0f));
    const tVec3f first = draw.mLines.front().mTo;
    EXPECT_NEAR(first.y, 10.0f / 30.0f - 4.9f / 900.0f, 1e-5f);
    for (size_t i = 1; i < draw.mLines.size(); ++i)
    {
        EXPECT_EQ(draw.mLines[i].mFrom, draw.mLines[i - 1].mTo) << "the arc is one polyline";
    }
    const tVec3f end = draw.mLines.back().mTo;
    EXPECT_NEAR(end.y, 0.0f, 1e-3f);
    EXPECT_NEAR(end.z, reach, 1e-3f);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
using namespace Ekr;
using Math::tVec3f;

// Targets in these tests are units when their entity carries a team (enumeration 1) and a unit
// type (enumeration 2).
bool fEnumTeamType(tLogic& target, s32& team, s32& unitType)
{
    tEntity* entity = fLogicCast<tEntity>(&target);
    if (entity == nullptr || entity->fQueryEnumValue(1, -1) < 0)
    {
        return false;
    }
    team = entity->fQueryEnumValue(1, -1);
    unitType = entity->fQueryEnumValue(2, -1);
    return true;
}

class WeaponAim : public ::testing::Test
{
protected:
    WeaponAim()
    {
        mDesc->mTargetUnitTypes = {3};
        mTargets.mUnitTeamType = &fEnumTeamType;
        // A user made from its record is another machine's.
        Ekr::tUserInfo info;
        info.mIsLocal = 0;
        mRemote = tPlayerPtr(new tPlayer(tRefCounterPtr<tUser>(new tUser(info))));
        mLocal->fSetTeam(0);
        mTarget->fMoveTo(tVec3f(0.0f, 0.0f, 10.0f));
    }
    tFakeWeaponTargetServices mTargets;
    tWeaponDescPtr mDesc = fGun();
    tRefCounterPtr<tDirectFireWeapon> mGun{new tDirectFireWeapon(*mDesc, tWeaponCreateParams())};
    tRefCounterPtr<tEntity> mTarget{new tEntity()};
    tPlayerPtr mLocal{new tPlayer(tRefCounterPtr<tUser>(new tUser(false)))};
    tPlayerPtr mRemote;
};

// The AI aims at its target's lead point, which wins over a forced point; without a target the
// forced point becomes the aim point but no distance is measured to it.
TEST_F(WeaponAim, TheAIAimsAtItsTargetBeforeAForcedPoint)
{
    mGun->fSetForcedAimPoint(tVec3f(5.0f, 0.0f, 0.0f));
    mGun->fSetCandidateTarget(mTarget.fGetRawPtr());
    mGun->fUpdate(0.0f);
    EXPECT_EQ(mGun->fAimPoint(), tVec3f(0.0f, 0.0f, 10.0f));
    EXPECT_FLOAT_EQ(mGun->fAimDistance(), 10.0f);
    mGun->fClearCurrentTarget();
    mGun->fUpdate(0.0f);
    EXPECT_EQ(mGun->fAimPoint(), tVec3f(5.0f, 0.0f, 0.0f));
    EXPECT_FALSE(mGun->fHasTarget());
    EXPECT_EQ(mGun->fAimDistance(), 1e10f);
}

// A local player aims at the forced point, and with the screen aim on at the screen point,
// whose entity is the target: an enemy of a listed type lights the target-type flag, one of
// the player's team the friend flag. The AI's target is not the player's. A remote player's
// weapon follows the screen point the network gives. Letting go clears the forced and screen aim.
TEST_F(WeaponAim, APlayerAimsAtTheForcedPointOrTheScreen)
{
    mGun->fSetCandidateTarget(mTarget.fGetRawPtr());
    mGun->fUpdate(0.0f);
    mGun->fTakePlayer(mLocal.fGetRawPtr());
    mGun->fSetForcedAimPoint(tVec3f(0.0f, 5.0f, 0.0f));
    mGun->fUpdate(0.0f);
    EXPECT_EQ(mGun->fAimPoint(), tVec3f(0.0f, 5.0f, 0.0f));
    EXPECT_FALSE(mGun->fHasTarget()) << "the AI's target is not the player's";

    const tRefCounterPtr<tEntity> enemy(new tEntity());
    enemy->fSetEnumValue(1, 1);
    enemy->fSetEnumValue(2, 3);
    enemy->fMoveTo(tVec3f(3.0f, 0.0f, 4.0f));
    const auto fCastAt = [](tEntity* entity)
    {
        return [entity](const tVec3f&, tVec3f& point, tEntity*& hit)
        {
            point = entity->fGetPosition();
            hit = entity;
            return true;
        };
    };
    mGun->fUpdateScreenAim(fCastAt(enemy.fGetRawPtr()));
    ASSERT_TRUE(mGun->fScreenAim());
    EXPECT_EQ(mGun->fScreenTarget(), enemy.fGetRawPtr());
    mGun->fUpdate(0.0f);
    EXPECT_EQ(mGun->fAimPoint(), tVec3f(3.0f, 0.0f, 4.0f));
    EXPECT_TRUE(mGun->fHasTarget());
    EXPECT_FLOAT_EQ(mGun->fAimDistance(), 5.0f);
    EXPECT_TRUE(mGun->fReticleOnTargetType());
    EXPECT_FALSE(mGun->fReticleOnFriend());

    enemy->fSetEnumValue(1, 0);
    mGun->fUpdate(0.0f);
    EXPECT_TRUE(mGun->fReticleOnFriend());
    EXPECT_FALSE(mGun->fReticleOnTargetType());

    mGun->fUpdateScreenAim([](const tVec3f&, tVec3f&, tEntity*&) { return false; });
    EXPECT_FALSE(mGun->fScreenAim()) << "nothing under the reticle";
    mGun->fReleasePlayer();
    EXPECT_FALSE(mGun->fForcedAimPointSet());

    mGun->fTakePlayer(mRemote.fGetRawPtr());
    mGun->fSetScreenAimPoint(tVec3f(-2.0f, 0.0f, 0.0f));
    mGun->fUpdate(0.0f);
    EXPECT_EQ(mGun->fAimPoint(), tVec3f(-2.0f, 0.0f, 0.0f));
    bool cast = false;
    mGun->fUpdateScreenAim(
        [&cast](const tVec3f&, tVec3f&, tEntity*&)
        {
            cast = true;
            return true;
        });
    EXPECT_FALSE(cast) << "a remote user's reticle is not cast here";
}

// Without a user the reticle's cast runs on every fourth call (Perf_Weapons_PlayerCastCount 3);
// for a local player's own fire it runs every call.
TEST_F(WeaponAim, TheReticleCastRunsEveryFourthCallUnlessTheFireIsALocalPlayers)
{
    u32 casts = 0;
    const auto fCount = [&casts](const tVec3f&, tVec3f&, tEntity*&)
    {
        ++casts;
        return false;
    };
    for (int i = 0; i < 8; ++i)
    {
        mGun->fUpdateScreenAim(fCount);
    }
    EXPECT_EQ(casts, 2u);
    mGun->fTakePlayer(mLocal.fGetRawPtr());
    casts = 0;
    for (int i = 0; i < 8; ++i)
    {
        mGun->fUpdateScreenAim(fCount);
    }
    EXPECT_EQ(casts, 8u);
}
} // namespace
} // namespace Gav
