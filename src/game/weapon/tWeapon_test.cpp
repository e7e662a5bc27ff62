#include "game/weapon/tWeapon.hpp"

#include "LoadedTable.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/tCannonWeapon.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"
#include "game/weapon/tLaserBurnWeapon.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/fx/tFxQuadTrail.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;
using Testing::tFixtureRow;

// Weapons of a small table, with shot hooks that count the shots and the targets they took.
class WeaponTest : public ::testing::Test
{
protected:
    WeaponTest()
        : mLoaded(Testing::fWeaponsSource({
              {"mg",
               {{57, "1"}, {64, "0.125"}, {45, "100"}, {47, "100"}, {46, "500"}, {32, "-10"}, {33, "30"}}},
              {"cannon", {{45, "5"}, {47, "3"}, {46, "20"}, {75, "2"}, {76, "4"}, {32, "-10"}, {33, "30"}}},
              {"beam", {{57, "1"}, {64, "0.125"}, {45, "10"}, {47, "10"}, {4, "fx/beam.ekrml"}}},
              {"charger", {{48, "1"}, {49, "1"}, {50, "0.5"}, {45, "5"}}},
              {"charger99", {{48, "1"}, {49, "1"}, {50, "0.995"}, {45, "5"}}},
              {"autocharger", {{48, "1"}, {49, "1"}, {50, "0.5"}, {51, "1"}, {45, "5"}}},
              {"dry", {{45, "0"}, {46, "0"}}},
              {"reserve", {{45, "10"}, {47, "10"}, {46, "0"}, {76, "1"}}},
              {"unlimited", {{45, "-1"}, {47, "-1"}, {46, "-1"}}},
          }))
    {
        if (mLoaded.fOk())
        {
            mDescs.fLoadTable(mLoaded.fFile().fTable(0));
        }
        mHooks.mFire = [this](tWeapon& weapon, tScreenTarget* target)
        {
            ++mShots;
            mLastTarget = target;
            weapon.fUseAmmo(1);
        };
        mHooks.mSpawnBeams = [this](tWeapon& weapon)
        {
            weapon.fAddBeam(mBeam.fGetRawPtr());
            return true;
        };
    }

    tWeaponPtr fMake(const char* id, const tWeaponCreateParams& params = {})
    {
        tWeaponDesc* desc = mDescs.fDesc(tStringPtr(id));
        EXPECT_NE(desc, nullptr) << id << " " << mLoaded.fError();
        return tWeaponPtr(new tWeapon(*desc, params));
    }

    Ekr::Testing::tLoadedTable mLoaded;
    tWeaponDescTable mDescs;
    u32 mShots = 0;
    tScreenTarget* mLastTarget = nullptr;
    tRefCounterPtr<tEntity> mBeam{new tEntity()};
    tPlayerPtr mPlayer{new tPlayer(tRefCounterPtr<tUser>(new tUser(false)))};
    tFakeWeaponShotServices mHooks;
};

TEST_F(WeaponTest, ContinuousTicksFollowTheSquareOfTheFireRateScale)
{
    // Interval 1/8 s, frames of 1/32 s: at scale 1 a tick every 4 frames, the first at once.
    const struct
    {
        f32 mScale;
        u32 mTicks;
    } cases[] = {{1.0f, 17}, {0.5f, 5}, {2.0f, 64}};
    for (const auto& c : cases)
    {
        mShots = 0;
        const tWeaponPtr mg = fMake("mg");
        mg->fSetFireRateScale(c.mScale);
        ASSERT_TRUE(mg->fBeginFire(nullptr, false));
        mg->fUpdate(1.0f / 32.0f);
        EXPECT_EQ(mShots, 1u) << "the first tick is immediate";
        for (int frame = 1; frame < 64; ++frame)
        {
            mg->fUpdate(1.0f / 32.0f);
        }
        EXPECT_EQ(mShots, c.mTicks) << c.mScale;
        EXPECT_EQ(mg->fAmmoCount(), 100u - c.mTicks);
        mg->fEndFire();
        mg->fUpdate(1.0f);
        EXPECT_EQ(mShots, c.mTicks) << "no tick after fire ends";
    }
}

TEST_F(WeaponTest, PitchApproachesItsTargetWithinTheLimits)
{
    const tWeaponPtr cannon = fMake("cannon");
    EXPECT_EQ(cannon->fPitch(), -10.0f) << "a new barrel sits at its lowest pitch";
    // At 5 per second a thirtieth of a second takes 1/6 of the way left: 0.1 s, three thirtieths,
    // leaves (5/6)^3 = 125/216 of the 30 degrees, whatever the frame step, and a thirtieth takes
    // 30 / 6 = 5 degrees as dt x rate did.
    const struct
    {
        int mSteps;
        float mSeconds;
        float mPitch;
    } cases[] = {{1, 0.1f, 20.0f - 30.0f * 125.0f / 216.0f},
                 {2, 0.1f, 20.0f - 30.0f * 125.0f / 216.0f},
                 {3, 0.1f, 20.0f - 30.0f * 125.0f / 216.0f},
                 {12, 0.1f, 20.0f - 30.0f * 125.0f / 216.0f},
                 {1, 1.0f / 30.0f, -5.0f}};
    for (const auto& c : cases)
    {
        cannon->fSetPitchClamped(-10.0f);
        cannon->fSetTargetPitch(20.0f);
        for (int i = 0; i < c.mSteps; ++i)
        {
            cannon->fApproachTargetPitch(c.mSeconds / static_cast<float>(c.mSteps));
        }
        EXPECT_NEAR(cannon->fPitch(), c.mPitch, 1e-4f) << c.mSteps << " steps in " << c.mSeconds << " s";
    }
    cannon->fSetPitchClamped(5.0f);
    cannon->fSetTargetPitch(5.4f);
    cannon->fApproachTargetPitch(0.001f);
    EXPECT_EQ(cannon->fPitch(), 5.4f) << "within half a degree the target is reached in one step";
    cannon->fSetTargetPitch(90.0f);
    for (int i = 0; i < 50; ++i)
    {
        cannon->fApproachTargetPitch(0.5f);
        ASSERT_LE(cannon->fPitch(), 30.0f);
    }
    EXPECT_EQ(cannon->fPitch(), 30.0f);
    cannon->fAddPitch(-100.0f);
    EXPECT_EQ(cannon->fPitch(), -10.0f);
    cannon->fOverrides().mMaxPitchOverride = 12.0f;
    cannon->fSetPitchClamped(25.0f);
    EXPECT_EQ(cannon->fPitch(), 12.0f) << "the limits take the overrides";
}

// A muzzle a metre out along the barrel and a metre up swings round the turret's axis as the
// turret turns: a point is in reach and gets its pitch from where the muzzle stands once the
// turret faces it, whichever way the turret faces now. The point 8.5 north of the turret's axis
// and 0.5 up is 7.5 from the faced muzzle (within the 8 of the ring) and lies asin(-0.5 /
// sqrt(7.5^2 + 0.5^2)) = -3.814 degrees below it.
TEST(WeaponMuzzleAim, ReachAndPitchAreTakenFromTheMuzzleAsItStandsOnceFaced)
{
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mMaxRange = 8.0f;
    desc->mMinPitch = -10.0f;
    desc->mMaxPitch = 30.0f;
    const tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(0)));
    const tRefCounterPtr<tEntity> turret(new tEntity());
    const tRefCounterPtr<tEntity> muzzle(new tEntity());
    turret->fAttachAndSpawn(&scene->fRootEntity());
    muzzle->fAttachAndSpawn(&scene->fRootEntity());
    tWeaponCreateParams params;
    params.mTurretEntity.fReset(turret.fGetRawPtr());
    params.mMuzzleCount = 1;
    params.mMuzzles.emplace_back().mEntity.fReset(muzzle.fGetRawPtr());
    const tWeaponPtr weapon(new tWeapon(*desc, params));
    const Math::tVec3f point(0.0f, 0.5f, 8.5f);
    const f32 cFacings[] = {0.0f, 1.5707964f, 3.1415927f, -2.0f};
    for (const f32 yaw : cFacings)
    {
        Math::tMat3f at = Math::tMat3f::cIdentity;
        at.fSetXAxis(Math::tVec3f(std::cos(yaw), 0.0f, -std::sin(yaw)));
        at.fSetZAxis(Math::tVec3f(std::sin(yaw), 0.0f, std::cos(yaw)));
        turret->fMoveToXForm(at);
        at.fSetTranslation(Math::tVec3f(std::sin(yaw), 1.0f, std::cos(yaw)));
        muzzle->fMoveToXForm(at);
        EXPECT_TRUE(weapon->fInReachRing(point)) << "facing yaw " << yaw;
        f32 pitch = 0.0f;
        EXPECT_TRUE(weapon->fStraightPitchTo(point, pitch)) << "facing yaw " << yaw;
        EXPECT_NEAR(pitch, -3.814f, 0.002f) << "facing yaw " << yaw;
    }
}

TEST_F(WeaponTest, SingleShotsArePendingUntilTheUpdateOrTheEndOfFire)
{
    const tScreenTargetPtr target(new tScreenTarget());
    const tWeaponPtr cannon = fMake("cannon");
    ASSERT_TRUE(cannon->fBeginFire(target.fGetRawPtr(), false));
    EXPECT_EQ(mShots, 0u);
    cannon->fEndFire();
    EXPECT_EQ(mShots, 1u) << "ending fire takes the pending shot first";
    EXPECT_EQ(mLastTarget, target.fGetRawPtr());
    EXPECT_FALSE(cannon->fFiring());
    EXPECT_EQ(target->fRefCount(), 1) << "the weapon let the target record go";

    ASSERT_TRUE(cannon->fBeginFire(nullptr, false));
    cannon->fUpdate(0.01f);
    EXPECT_EQ(mShots, 2u);
    cannon->fEndFire();
    EXPECT_EQ(mShots, 2u);

    cannon->fSetAmmoCount(0);
    EXPECT_FALSE(cannon->fBeginFire(nullptr, false)) << "an empty weapon fires nothing locally";
    cannon->fEndFire();
    EXPECT_TRUE(cannon->fBeginFire(nullptr, true)) << "a remote shot is replayed anyway";
    cannon->fUpdate(0.01f);
    EXPECT_EQ(mShots, 3u);
}

TEST_F(WeaponTest, BeamsUseARoundPerTickAndNoneRemotely)
{
    const tWeaponPtr beam = fMake("beam");
    ASSERT_TRUE(beam->fBeginFire(nullptr, false));
    EXPECT_EQ(beam->fBeamCount(), 1u);
    for (int frame = 0; frame < 8; ++frame)
    {
        beam->fUpdate(1.0f / 32.0f);
    }
    EXPECT_EQ(mShots, 0u) << "a running beam spawns no projectile";
    EXPECT_EQ(beam->fAmmoCount(), 7u) << "ticks at frames 1, 4 and 8";
    beam->fEndFire();
    EXPECT_EQ(beam->fBeamCount(), 0u);

    ASSERT_TRUE(beam->fBeginFire(nullptr, true));
    for (int frame = 0; frame < 8; ++frame)
    {
        beam->fUpdate(1.0f / 32.0f);
    }
    EXPECT_EQ(beam->fHeat(), 1.0f) << "it ticked";
    EXPECT_EQ(beam->fAmmoCount(), 7u) << "remote ticks use no rounds";
    EXPECT_EQ(mShots, 0u);
}

TEST_F(WeaponTest, AParentedWeaponTakesItsParentsTarget)
{
    const tRefCounterPtr<tEntity> tank(new tEntity());
    const tRefCounterPtr<tEntity> jeep(new tEntity());
    const tWeaponPtr parent = fMake("cannon");
    tWeaponCreateParams params;
    params.mParentWeapon = parent;
    const tWeaponPtr child = fMake("cannon", params);

    parent->fSetCandidateTarget(tank.fGetRawPtr());
    parent->fUpdate(0.01f);
    EXPECT_EQ(parent->fCurrentTarget(), tank.fGetRawPtr());

    child->fSetCandidateTarget(jeep.fGetRawPtr());
    child->fUpdate(0.01f);
    EXPECT_EQ(child->fCurrentTarget(), nullptr) << "not wanting to fire, it takes nothing";
    child->fSetTriggerHeld(true);
    child->fUpdate(0.01f);
    EXPECT_EQ(child->fCurrentTarget(), tank.fGetRawPtr()) << "its own candidate is ignored";

    tWeapon::fParentedTargetingVar().mValue = 0;
    child->fSetCandidateTarget(jeep.fGetRawPtr());
    child->fUpdate(0.01f);
    tWeapon::fParentedTargetingVar().mValue = 1;
    EXPECT_EQ(child->fCurrentTarget(), jeep.fGetRawPtr());
    EXPECT_TRUE(child->fHasTarget());
}

// The weapon's sound hears whether a player holds it: "PLAYER_CONTROL" 1 on the hand-over, 0
// on the release.
TEST_F(WeaponTest, TheSoundHearsThePlayersHandOver)
{
    std::vector<std::pair<std::string, f32>> params;
    tFakeWeaponShotServices hooks(tFakeWeaponShotServices::cOverInstalled);
    hooks.mSetAudioParam = [&params](tWeapon&, const char* name, f32 value)
    { params.emplace_back(name, value); };
    const tWeaponPtr cannon = fMake("cannon");
    cannon->fTakePlayer(mPlayer.fGetRawPtr());
    cannon->fReleasePlayer();
    EXPECT_EQ(params,
              (std::vector<std::pair<std::string, f32>>{{"PLAYER_CONTROL", 1.0f}, {"PLAYER_CONTROL", 0.0f}}));
}

TEST_F(WeaponTest, HandOverSwitchesClipAndReloadBetweenAIAndPlayer)
{
    const tWeaponPtr cannon = fMake("cannon");
    EXPECT_EQ(cannon->fAmmoCount(), 5u);
    EXPECT_EQ(cannon->fPoolCount(), 20.0f);
    EXPECT_EQ(cannon->fClipSize(false), 3);
    EXPECT_EQ(cannon->fClipSize(true), 5);
    EXPECT_EQ(cannon->fReloadTime(), 4.0f);

    cannon->fSetAmmoCount(tWeapon::cUnlimitedAmmo);
    cannon->fBeginFire(nullptr, false);
    cannon->fSetMoveSpread(0.5f);
    EXPECT_EQ(cannon->fHeat(), 1.0f);
    cannon->fTakePlayer(mPlayer.fGetRawPtr());
    EXPECT_EQ(cannon->fHeat(), 0.0f);
    EXPECT_EQ(cannon->fSpreadLevel(), 0.0f) << "taking a player zeroes heat and move spread";
    EXPECT_EQ(cannon->fAmmoCount(), 5u) << "an unlimited AI clip becomes the player's clip";
    EXPECT_EQ(cannon->fClipSize(false), 5);
    EXPECT_EQ(cannon->fReloadTime(), 2.0f);
    cannon->fOverrides().mReloadMultiplier = 0.5f;
    EXPECT_EQ(cannon->fReloadTime(), 1.0f);

    cannon->fReleasePlayer();
    EXPECT_EQ(cannon->fAmmoCount(), 3u);
    EXPECT_FALSE(cannon->fHasPlayer());
    EXPECT_EQ(cannon->fReloadTime(), 2.0f);
}

TEST_F(WeaponTest, OnlyPlayerWeaponsAreSparedByOverchargeAndTheCheat)
{
    const struct
    {
        bool mPlayer;
        bool mOvercharged;
        bool mCheat;
        u32 mAmmoLeft;
    } cases[] = {
        {false, false, false, 4}, {false, true, false, 4}, {false, false, true, 4},
        {true, false, false, 4},  {true, true, false, 5},  {true, false, true, 5},
    };
    for (const auto& c : cases)
    {
        tWeaponCreateParams params;
        params.mOvercharged = c.mOvercharged ? 1 : 0;
        const tWeaponPtr cannon = fMake("cannon", params);
        if (c.mPlayer)
        {
            cannon->fTakePlayer(mPlayer.fGetRawPtr());
        }
        tWeapon::fInfiniteAmmoVar().mValue = c.mCheat ? 1 : 0;
        cannon->fUseAmmo(1);
        tWeapon::fInfiniteAmmoVar().mValue = 0;
        EXPECT_EQ(cannon->fAmmoCount(), c.mAmmoLeft) << c.mPlayer << c.mOvercharged << c.mCheat;
    }
}

TEST_F(WeaponTest, ReloadsMoveWholeRoundsFromThePool)
{
    const tWeaponPtr dry = fMake("dry");
    EXPECT_FALSE(dry->fNeedsReload());
    dry->fStartReload();
    EXPECT_FALSE(dry->fIsReloading()) << "a weapon without a pool never reloads";

    const tWeaponPtr reserve = fMake("reserve");
    reserve->fSetAmmoCount(0);
    reserve->fSetPool(4.5f);
    reserve->fStartReload();
    EXPECT_TRUE(reserve->fIsReloading());
    EXPECT_FALSE(reserve->fCanFire());
    reserve->fUpdate(0.5f);
    EXPECT_FLOAT_EQ(reserve->fReloadProgress(), 0.5f);
    reserve->fUpdate(0.5f);
    EXPECT_FALSE(reserve->fIsReloading());
    EXPECT_EQ(reserve->fAmmoCount(), 4u);
    EXPECT_EQ(reserve->fPoolCount(), 0.5f);

    reserve->fSetAmmoCount(0);
    reserve->fSetPool(0.9f);
    reserve->fStartReload();
    reserve->fUpdate(2.0f);
    EXPECT_TRUE(reserve->fIsReloading()) << "less than a round finishes no reload";
    EXPECT_EQ(reserve->fAmmoCount(), 0u);

    const tWeaponPtr unlimited = fMake("unlimited");
    EXPECT_EQ(unlimited->fAmmoCount(), tWeapon::cUnlimitedAmmo);
    EXPECT_EQ(unlimited->fPoolCount(), tWeapon::cUnlimitedPool);
    unlimited->fFinishReload();
    EXPECT_EQ(unlimited->fAmmoCount(), tWeapon::cUnlimitedAmmo) << "an unlimited clip stays unlimited";
    unlimited->fUseAmmo(3);
    EXPECT_EQ(unlimited->fAmmoCount(), tWeapon::cUnlimitedAmmo);
}

// A player's weapon tells the player's HUD when its ammunition changes: a round used, a reload
// finished, and a refill only when the whole rounds of the pool change (125/512 of a round a
// step: the fifth step of a pool of 10 reaches 11). An AI weapon tells nobody.
TEST_F(WeaponTest, APlayersAmmunitionChangesRefreshItsHud)
{
    const tWeaponPtr ai = fMake("cannon");
    ai->fUseAmmo(1);
    EXPECT_FALSE(mPlayer->fTakeAmmoHudRefresh());

    const tWeaponPtr mg = fMake("mg");
    mg->fTakePlayer(mPlayer.fGetRawPtr());
    mPlayer->fTakeAmmoHudRefresh();
    mg->fUseAmmo(1);
    EXPECT_TRUE(mPlayer->fTakeAmmoHudRefresh());
    EXPECT_FALSE(mPlayer->fTakeAmmoHudRefresh()) << "the news is taken once";

    mg->fAddPoolRefillRate(1.0f / 512.0f);
    mg->fSetPool(10.0f);
    for (int step = 1; step <= 5; ++step)
    {
        mg->fUpdate(0.25f);
        EXPECT_EQ(mPlayer->fTakeAmmoHudRefresh(), step == 5)
            << "step " << step << ", pool " << mg->fPoolCount();
    }

    const tWeaponPtr reserve = fMake("reserve");
    reserve->fTakePlayer(mPlayer.fGetRawPtr());
    reserve->fSetAmmoCount(0);
    reserve->fSetPool(4.5f);
    mPlayer->fTakeAmmoHudRefresh();
    reserve->fFinishReload();
    EXPECT_TRUE(mPlayer->fTakeAmmoHudRefresh());
}

TEST_F(WeaponTest, ChargeGivesPlayersADamageFactor)
{
    const struct
    {
        const char* mId;
        f32 mCharge;
        bool mPlayer;
        f32 mFactor;
    } cases[] = {
        {"charger", 0.4f, true, 0.0f},       {"charger", 0.75f, true, 0.1102389f},
        {"charger", 1.0f, true, 1.1839307f}, {"charger99", 0.999f, true, 1.0f},
        {"charger", 0.4f, false, 1.0f},      {"autocharger", 0.4f, true, 1.0f},
        {"cannon", 0.0f, true, 1.0f},
    };
    for (const auto& c : cases)
    {
        const tWeaponPtr weapon = fMake(c.mId);
        if (c.mPlayer)
        {
            weapon->fTakePlayer(mPlayer.fGetRawPtr());
        }
        weapon->fChargeUp(c.mCharge);
        EXPECT_NEAR(weapon->fChargeFactor(), c.mFactor, 1e-5f) << c.mId << " " << c.mCharge;
    }

    const tWeaponPtr charger = fMake("charger");
    EXPECT_FALSE(charger->fChargeUp(0.25f));
    EXPECT_TRUE(charger->fChargeUp(0.25f));
    charger->fLockCharge();
    EXPECT_FALSE(charger->fChargeUp(0.25f)) << "a locked charge neither rises";
    charger->fDischarge(1.0f);
    EXPECT_EQ(charger->fCharge(), 0.5f) << "nor decays";
    charger->fResetCharge();
    EXPECT_EQ(charger->fCharge(), 0.0f);
}

TEST_F(WeaponTest, MeleeWeaponsNeedAKnownId)
{
    const tWeaponPtr cannon = fMake("cannon");
    tWeapon* melee = cannon->fSetMeleeWeapon(tStringPtr("mg"), mDescs);
    ASSERT_NE(melee, nullptr);
    EXPECT_EQ(&melee->fDesc(), mDescs.fDesc(tStringPtr("mg")));
    EXPECT_EQ(cannon->fSetMeleeWeapon(tStringPtr(""), mDescs), nullptr);
    EXPECT_EQ(cannon->fSetMeleeWeapon(tStringPtr("sword"), mDescs), nullptr);
    EXPECT_EQ(cannon->fMeleeWeapon(), melee) << "a failed call keeps the old melee weapon";
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

// A cannon's descriptor: shells at 20 under the gravity, the barrel between -10 and 80 degrees.
tWeaponDescPtr fCannonDesc(f32 gravity)
{
    const tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mWeaponType = 1;
    desc->mProjectileSpeed = 20.0f;
    desc->mGravity = gravity;
    desc->mMinPitch = -10.0f;
    desc->mMaxPitch = 80.0f;
    desc->mClipSize = 5;
    return desc;
}

// A cannon at the origin, gravity 9.8.
TEST(CannonWeapon, SlowShellsFlyLongerAndAnUnreachablePointKeepsTheLastArc)
{
    const tWeaponDescPtr desc = fCannonDesc(-9.8f);
    const Ekr::tRefCounterPtr<tCannonWeapon> cannon(new tCannonWeapon(*desc, tWeaponCreateParams()));
    const Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());

    // 20 away on level ground: sin(2a) = 9.8 * 20 / 400 = 0.49, a = 14.67 degrees.
    target->fMoveTo(tVec3f(0.0f, 0.0f, 20.0f));
    cannon->fSetCandidateTarget(target.fGetRawPtr());
    cannon->fUpdate(0.0f);
    const f32 arc = 0.5f * std::asin(0.49f) * 57.295776f;
    EXPECT_TRUE(cannon->fWithinReach());
    EXPECT_NEAR(cannon->fTargetPitch(), arc, 1e-3f);
    // 100 away is past the 40.8 reach: the arc stays, out of reach.
    target->fMoveTo(tVec3f(0.0f, 0.0f, 100.0f));
    cannon->fUpdate(0.0f);
    EXPECT_FALSE(cannon->fWithinReach());
    EXPECT_NEAR(cannon->fTargetPitch(), arc, 1e-3f);

    // At 30 degrees a shell is back at its height after 2 * 20 * 0.5 / 9.8 s; type 6 adds 1.5 s.
    cannon->fSetPitchClamped(30.0f);
    const f32 flight = 2.0f * 20.0f * 0.5f / 9.8f;
    EXPECT_NEAR(cannon->fTimeToTarget(tVec3f(0.0f, 0.0f, 30.0f)), flight, 1e-4f);
    desc->mWeaponType = tCannonWeapon::cSlowShellType;
    EXPECT_NEAR(cannon->fTimeToTarget(tVec3f(0.0f, 0.0f, 30.0f)), flight + 1.5f, 1e-4f);
}

// The ground of the arc tests: the plane y = -1, struck where a segment crosses it.
bool fGroundAtMinusOne(const tCannonWeapon&, const tVec3f& from, const tVec3f& to, f32& t)
{
    if (from.y >= -1.0f && to.y < -1.0f)
    {
        t = (from.y + 1.0f) / (from.y - to.y);
        return true;
    }
    return false;
}

// A player's cannon at the origin, its barrel at 30 degrees: shells at 20 (vy 10, vz 17.3205)
// under gravity -10, explosion radius 2. Its shells' time is taken down to the minimum level
// height (-20): 1 + sqrt(5) s, and the arc samples that plus 3 s. The ground is the plane
// y = -1; the segment from 2.0 s (y 0) to 2.1 s (y -1.05) strikes it at 1 / 1.05 of the step, so
// the arc ends at 2.0952 s at (0, -0.99773, 36.2906) after the origin and 20 tenths: 22 points.
// The arc fades in by 30 x 0.25 x dt of what is left each step (0.15, then 0.2775 at 0.02 s);
// with an enemy at the impact the pulse strength takes 0.2 of the way each step (0.2, 0.36) and
// the marker shines 1 + (sin(5.5 x 0.04) / 2 + 1 / 2) x 0.36 = 1.21928. Let go, the arc fades
// by a quarter each 0.1 s step and hides on the eighth (0.2775 / 4^8 below 0.00001).
TEST(CannonWeapon, APlayersArcEndsAtTheGroundAndItsMarkerPulsesOverAnEnemy)
{
    const tWeaponDescPtr desc = fCannonDesc(-10.0f);
    desc->mShowArc = 1;
    desc->mArcWidth = 0.5f;
    desc->mExplosionRadius = 2.0f;
    const Ekr::tRefCounterPtr<tCannonWeapon> cannon(new tCannonWeapon(*desc, tWeaponCreateParams()));
    cannon->fSetPitchClamped(30.0f);
    std::vector<f32> radii;
    tFakeWeaponShotServices hooks(tFakeWeaponShotServices::cOverInstalled);
    hooks.mGroundRay = &fGroundAtMinusOne;
    hooks.mEnemyNear = [&radii](const tCannonWeapon&, const tVec3f&, f32 radius)
    {
        radii.push_back(radius);
        return true;
    };

    cannon->fUpdate(0.0f);
    EXPECT_FALSE(cannon->fArcShown()) << "no player, no arc";
    EXPECT_TRUE(cannon->fArcPoints().empty());
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    cannon->fTakePlayer(player.fGetRawPtr());
    EXPECT_TRUE(cannon->fUserControlled());
    EXPECT_TRUE(cannon->fArcShown());
    EXPECT_TRUE(cannon->fArcVisible());
    EXPECT_NEAR(cannon->fTimeToTarget(tVec3f(0.0f, 5.0f, 30.0f)), 1.0f + std::sqrt(5.0f), 1e-4f);

    cannon->fUpdateArc(0.02f);
    EXPECT_NEAR(cannon->fArcFade(), 0.15f, 1e-6f);
    EXPECT_NEAR(cannon->fPulseStrength(), 0.2f, 1e-6f);
    cannon->fUpdateArc(0.02f);
    EXPECT_NEAR(cannon->fArcFade(), 0.2775f, 1e-6f);
    EXPECT_NEAR(cannon->fArcFlightTime(), 1.0f + std::sqrt(5.0f) + 3.0f, 1e-4f);
    const std::vector<tVec3f>& points = cannon->fArcPoints();
    ASSERT_EQ(points.size(), 22u);
    EXPECT_NEAR(points[0].fLength(), 0.0f, 1e-6f);
    EXPECT_NEAR(points[1].z, 1.73205f, 1e-4f);
    EXPECT_NEAR(points[1].y, 0.95f, 1e-4f);
    const tVec3f impact = points.back();
    EXPECT_NEAR(impact.x, 0.0f, 1e-5f);
    EXPECT_NEAR(impact.y, -0.99773f, 1e-3f);
    EXPECT_NEAR(impact.z, 36.2906f, 1e-3f);
    EXPECT_TRUE(cannon->fForcedAimPointSet());
    EXPECT_NEAR(cannon->fMarkerFrame().fTranslation().z, impact.z, 1e-5f);
    EXPECT_NEAR(cannon->fMarkerFrame().fXAxis().fLength(), 2.0f, 1e-5f);
    EXPECT_NEAR(cannon->fMarkerFrame().fYAxis().fLength(), 7.5f, 1e-5f);
    EXPECT_NEAR(cannon->fPulseStrength(), 0.36f, 1e-6f);
    EXPECT_NEAR(cannon->fMarkerColour().x, 1.21928f, 1e-4f);
    EXPECT_NEAR(cannon->fMarkerColour().w, 0.2775f, 1e-6f);
    EXPECT_NEAR(cannon->fArcColour().w, 0.2775f, 1e-6f);
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_EQ(radii[0], 2.0f);

    cannon->fReleasePlayer();
    EXPECT_TRUE(cannon->fArcEnding());
    for (int step = 1; step <= 8; ++step)
    {
        EXPECT_TRUE(cannon->fArcShown()) << "step " << step;
        cannon->fUpdateArc(0.1f);
    }
    EXPECT_FALSE(cannon->fArcShown());
    EXPECT_FALSE(cannon->fArcVisible());
    EXPECT_EQ(cannon->fArcFade(), 0.0f);
}

// The arc is drawn for a player with a viewport (index 1: mask 2) as a ribbon below the scene
// root: the 22 points of the arc above make 22 + 6 quads; the last ends at the muzzle at the
// origin with the barrel's half-width 0.05 to each side across the shot's heading +z, so at
// (0.05, 0, 0) and (-0.05, 0, 0); the ribbon takes the fade 0.2775 as its tint's alpha. Let go,
// it hides with the arc. The marker the hook makes below the root carries the dummy tag (4)
// and stands at the impact point, tinted by the marker colour, hidden with the arc.
TEST(CannonWeapon, APlayersArcIsDrawnAsARibbonInHisViewport)
{
    const tWeaponDescPtr desc = fCannonDesc(-10.0f);
    desc->mShowArc = 1;
    desc->mArcWidth = 0.5f;
    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    const Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
    owner->fAttachAndSpawn(&scene->fRootEntity());
    tWeaponCreateParams params;
    params.mOwnerEntity.fReset(owner.fGetRawPtr());
    const Ekr::tRefCounterPtr<tCannonWeapon> cannon(new tCannonWeapon(*desc, params));
    cannon->fSetPitchClamped(30.0f);
    tFakeWeaponShotServices hooks(tFakeWeaponShotServices::cOverInstalled);
    hooks.mGroundRay = &fGroundAtMinusOne;
    Ekr::tEntity* markerChild = nullptr;
    hooks.mSpawnMarker = [&markerChild](Ekr::tEntity& root)
    {
        Ekr::tEntity* marker = new Ekr::tEntity();
        marker->fAttachAndSpawn(&root);
        markerChild = new Ekr::Gfx::tRenderableEntity();
        markerChild->fAttachAndSpawn(marker);
        return marker;
    };
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(1, nullptr));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    const tPlayerPtr player(new tPlayer(user));
    cannon->fTakePlayer(player.fGetRawPtr());
    tCannonArc* const arc = cannon->fArcRenderable();
    ASSERT_NE(arc, nullptr);
    Ekr::Gfx::tQuadListEntity& ribbon = arc->fRibbon();
    EXPECT_EQ(ribbon.mViewMask, 2u);
    EXPECT_EQ(arc->fEdge(1).mViewMask, 2u);
    EXPECT_FALSE(arc->fIsHidden());
    cannon->fUpdateArc(0.02f);
    cannon->fUpdateArc(0.02f);
    ASSERT_EQ(cannon->fArcPoints().size(), 22u);
    ASSERT_EQ(ribbon.fQuadCount(), 28u);
    EXPECT_NEAR(ribbon.fVertex(4 * 27 + 2).mX, 0.05f, 1e-5f);
    EXPECT_NEAR(ribbon.fVertex(4 * 27 + 3).mX, -0.05f, 1e-5f);
    EXPECT_NEAR(ribbon.fVertex(4 * 27 + 2).mZ, 0.0f, 1e-5f);
    EXPECT_NEAR(ribbon.mTint.w, 0.2775f, 1e-6f);
    EXPECT_EQ(ribbon.fParent(), &scene->fRootEntity());
    Ekr::tEntity* const marker = cannon->fMarker();
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(markerChild, nullptr);
    EXPECT_TRUE(markerChild->fHasAllGameTags(tCannonWeapon::cMarkerTag));
    EXPECT_NEAR(marker->fGetPosition().z, cannon->fArcPoints().back().z, 1e-5f);
    const Ekr::Gfx::tRenderableEntity* const shown = static_cast<Ekr::Gfx::tRenderableEntity*>(markerChild);
    EXPECT_NEAR(shown->mTint.w, 0.2775f, 1e-6f);
    EXPECT_EQ(shown->fFlags() & Ekr::Gfx::tRenderableEntity::cFlagInvisible, 0u);

    cannon->fReleasePlayer();
    for (int step = 1; step <= 8; ++step)
    {
        cannon->fUpdate(0.1f);
    }
    EXPECT_FALSE(cannon->fArcShown());
    EXPECT_TRUE(arc->fIsHidden());
    EXPECT_NE(ribbon.fFlags() & Ekr::Gfx::tRenderableEntity::cFlagInvisible, 0u);
    EXPECT_NE(shown->fFlags() & Ekr::Gfx::tRenderableEntity::cFlagInvisible, 0u);
    cannon->fOnDelete();
    EXPECT_EQ(cannon->fArcRenderable(), nullptr);
    EXPECT_EQ(cannon->fMarker(), nullptr);
    scene->fClear();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A laser burning at a path point walks the path at 10 units a second from there and ends its
// fire past the path's end, keeping the last point; its AI fire override is cleared.
TEST(LaserBurnWeapon, TheBurnFollowsAPathAtTenASecondAndStopsAtItsEnd)
{
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mWeaponType = 4;
    // The laser burns while its muzzle fires.
    desc->mContinuousFire = 1;
    desc->mFirePerMuzzle = 1;
    desc->mClipSize = 100;
    desc->mAIClipSize = 100;
    desc->mPoolSize = -1;
    desc->mMaxRange = 100.0f;
    const Ekr::tRefCounterPtr<Ekr::tPathEntity> start(new Ekr::tPathEntity());
    const Ekr::tRefCounterPtr<Ekr::tPathEntity> end(new Ekr::tPathEntity());
    start->fMoveTo(Ekr::Math::tVec3f(0.0f, 0.0f, 10.0f));
    end->fMoveTo(Ekr::Math::tVec3f(0.0f, 0.0f, 35.0f));
    start->fLinkNext(*end);
    const Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
    tWeaponCreateParams params;
    params.mOwnerEntity.fReset(owner.fGetRawPtr());
    tLaserBurnWeapon laser(*desc, params);
    laser.fSetAITargetOverride(start.fGetRawPtr());
    laser.fSetAIFireOverride(true);
    ASSERT_TRUE(laser.fBeginFire(nullptr, false));
    EXPECT_TRUE(laser.fBurning());
    EXPECT_EQ(laser.fTargetPath(), start.fGetRawPtr());
    EXPECT_EQ(laser.fBurnPoint(), Ekr::Math::tVec3f(0.0f, 0.0f, 10.0f));
    laser.fUpdate(1.0f);
    EXPECT_NEAR(laser.fBurnPoint().z, 20.0f, 1e-4f) << "10 along";
    laser.fUpdate(1.0f);
    EXPECT_NEAR(laser.fBurnPoint().z, 30.0f, 1e-4f);
    EXPECT_TRUE(laser.fBurning());
    laser.fUpdate(1.0f); // 30 along a path of 25
    EXPECT_FALSE(laser.fBurning());
    EXPECT_FALSE(laser.fFiring());
    EXPECT_FALSE(laser.fAIFireOverride());
    EXPECT_EQ(laser.fBurnPoint(), Ekr::Math::tVec3f(0.0f, 0.0f, 35.0f)) << "the last point";
    laser.fOnDelete();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A logic owning an animatable, as an animated turret's does.
class tAnimatedLogic : public Ekr::tLogic
{
public:
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    Ekr::tAnimatable mAnimatable;
};

class WeaponRecoil : public Ekr::tScriptTestVm
{
};

// A shot plays the "Recoil" state of the animated entity's motion map with the muzzle and the
// bank; looked up at spawn, it is missing before, on a map without it, and once the logic is
// gone.
TEST_F(WeaponRecoil, AShotPlaysTheRecoilStateWithItsMuzzleAndBank)
{
    ASSERT_TRUE(fRun("class Moves { function Recoil(p) { ::recoils.append(p.MuzzleID * 10 + p.BankID); } }\n"
                     "class Still { function Idle(p) {} }\n"
                     "moves <- Moves(); still <- Still(); recoils <- [];"));
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    const Ekr::tRefCounterPtr<Ekr::tEntity> animated(new Ekr::tEntity());
    tAnimatedLogic* logic = new tAnimatedLogic();
    animated->fAcquireLogic(logic);
    logic->mAnimatable.fSetMotionMap(fVm().fRootTable().fGetSlot("moves"));
    tWeaponCreateParams params;
    params.mAnimatedEntity.fReset(animated.fGetRawPtr());
    params.mMuzzleCount = 2;
    params.mBankId = 3;
    const tWeaponPtr weapon(new tWeapon(*desc, params));
    EXPECT_FALSE(weapon->fPlayRecoil(0)) << "looked up at spawn";
    weapon->fOnSpawn();
    weapon->fOnShotFired(1, Ekr::Math::tMat3f::cIdentity);
    EXPECT_TRUE(weapon->fPlayRecoil(0));
    EXPECT_EQ(fEval<int>("recoils.len()"), 2);
    EXPECT_EQ(fEval<int>("recoils[0]"), 13) << "muzzle 1 of bank 3";
    EXPECT_EQ(fEval<int>("recoils[1]"), 3);

    logic->mAnimatable.fSetMotionMap(fVm().fRootTable().fGetSlot("still"));
    EXPECT_FALSE(weapon->fPlayRecoil(0)) << "the map lost the state";
    weapon->fOnSpawn();
    EXPECT_FALSE(weapon->fRecoilTrack().fValid());
    logic->mAnimatable.fSetMotionMap(fVm().fRootTable().fGetSlot("moves"));
    weapon->fOnSpawn();
    animated->fAcquireLogic(static_cast<Ekr::tLogic*>(nullptr));
    EXPECT_TRUE(weapon->fRecoilTrack().fBlocked()) << "the logic is gone";
    EXPECT_FALSE(weapon->fPlayRecoil(0));
    EXPECT_EQ(fEval<int>("recoils.len()"), 2);
    weapon->fOnDelete();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// Scenes as charge effects: an entity named by its path below the parent, recorded.
std::vector<std::string> gChargeScenes;
Ekr::tEntity* fSpawnChargeScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path)
{
    gChargeScenes.emplace_back(path.fView());
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}

// Charging (rate 2, discharge 4) starts the loop once and shows the charging effect at each
// muzzle; a full charge plays the fully-charged sound once and swaps to the charged effect;
// letting go stops the loop and removes the effects, and a reset with no loop playing posts
// nothing.
TEST(WeaponCharge, TheChargeSoundsAndEffectsFollowTheCharge)
{
    gChargeScenes.clear();
    Ekr::tEntity::tSceneFileSpawning spawning;
    spawning.mSpawnChildImmediate = &fSpawnChargeScene;
    Ekr::tEntity::fSetSceneFileSpawning(spawning);
    std::vector<Ekr::u32> sounds;
    tFakeWeaponShotServices hooks;
    hooks.mPostAudioEvent = [&sounds](tWeapon&, Ekr::u32 id) { sounds.push_back(id); };

    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mChargeRate = 2.0f;
    desc->mDischargeRate = 4.0f;
    desc->mChargeThreshold = 0.5f;
    desc->mChargingEffectFile = Ekr::tFilePathPtr("fx/charging.ekrml");
    desc->mChargedEffectFile = Ekr::tFilePathPtr("fx/charged.ekrml");
    const Ekr::tRefCounterPtr<Ekr::tEntity> muzzles[2] = {
        Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()),
        Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity())};
    tWeaponCreateParams params;
    params.mMuzzleCount = 2;
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& muzzle : muzzles)
    {
        params.mMuzzles.emplace_back().mEntity.fReset(muzzle.fGetRawPtr());
    }
    const tWeaponPtr weapon(new tWeapon(*desc, params));

    EXPECT_TRUE(weapon->fChargeUp(0.25f)) << "0.5 reaches the threshold";
    EXPECT_EQ(sounds, std::vector<Ekr::u32>{tWeapon::cChargeLoopStartEvent});
    EXPECT_EQ(gChargeScenes, (std::vector<std::string>{"fx\\charging.ekrml", "fx\\charging.ekrml"}));
    ASSERT_NE(weapon->fChargeEffect(1), nullptr);
    EXPECT_EQ(weapon->fChargeEffect(1)->fParent(), muzzles[1].fGetRawPtr());
    const Ekr::tRefCounterPtr<Ekr::tEntity> charging(weapon->fChargeEffect(0));

    weapon->fChargeUp(0.25f);
    weapon->fChargeUp(0.25f);
    EXPECT_EQ(sounds, (std::vector<Ekr::u32>{tWeapon::cChargeLoopStartEvent, tWeapon::cFullyChargedEvent}))
        << "once a charge";
    EXPECT_EQ(gChargeScenes.size(), 4u);
    EXPECT_EQ(gChargeScenes.back(), "fx\\charged.ekrml");
    EXPECT_NE(weapon->fChargeEffect(0), charging.fGetRawPtr())
        << "the charged effect replaces the charging one";
    EXPECT_TRUE(charging->fParent() == nullptr || charging->fIsDeletedOrQueued()) << "removed";

    weapon->fDischarge(0.1f);
    EXPECT_FLOAT_EQ(weapon->fCharge(), 0.6f);
    EXPECT_EQ(sounds.back(), tWeapon::cChargeLoopStopEvent);
    EXPECT_EQ(weapon->fChargeEffect(0), nullptr);
    EXPECT_EQ(weapon->fChargeEffect(1), nullptr);
    const size_t posted = sounds.size();
    weapon->fResetCharge();
    EXPECT_EQ(sounds.size(), posted) << "no loop to stop";
    weapon->fChargeUp(0.5f);
    EXPECT_EQ(sounds.size(), posted + 2) << "a new charge: the loop, and the full sound again";

    weapon->fOnDelete();
    Ekr::tEntity::fSetSceneFileSpawning({});
}
} // namespace
} // namespace Gav
