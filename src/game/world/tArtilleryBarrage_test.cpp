#include "game/world/tArtilleryBarrage.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

// Keeps each shell's aim point in place of firing it; a shell it tracks is a plain entity, in
// flight until it is deleted.
class tRecordingArtillery : public tArtilleryBarrage
{
public:
    explicit tRecordingArtillery(Ekr::tEntity& parent) : mParent(parent) {}
    Ekr::tEntity& mParent;
    std::vector<tVec3f> mAims;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mShells;

protected:
    Ekr::tEntity* fSpawnShell(const tMat3f& /*start*/, const tVec3f& aim, tPlayer* /*player*/) override
    {
        mAims.push_back(aim);
        Ekr::tRefCounterPtr<Ekr::tEntity> shell(new Ekr::tEntity());
        shell->fAttachAndSpawn(&mParent);
        mShells.push_back(shell);
        return shell.fGetRawPtr();
    }
};

tMat3f fAt(const tVec3f& position, const tVec3f& zColumn = {0.0f, 0.0f, 1.0f})
{
    tMat3f m = tMat3f::cIdentity;
    m.fSetZAxis(zColumn);
    m.fSetTranslation(position);
    return m;
}

void fExpectNear(const tVec3f& a, const tVec3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// A level with the launcher "Guns" and one artillery zone of no team (a player-less barrage's
// team) at (100, 0, 50).
class ArtilleryBarrage : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
        mGuns = fMakeEntity("Guns", {}, tVec3f(0.0f, 40.0f, 0.0f));
        mZone = fMakeEntity("zone", {}, tVec3f(100.0f, 0.0f, 50.0f));
        ASSERT_TRUE(mLevel->fAddArtillerySpawnPoint(mGuns.fGetRawPtr()));
        ASSERT_TRUE(mLevel->fAddArtilleryBarragePoint(mZone.fGetRawPtr()));
        Ekr::tRandom::fSeedObjectiveRand(12345u);
    }
    static void fAimed(tArtilleryBarrage& barrage, Ekr::u32 shells)
    {
        barrage.mSpawnPointName = Ekr::tStringPtr("Guns");
        barrage.mNumExplosions = static_cast<Ekr::s32>(shells);
        barrage.mDelayMin = 0.0f;
        barrage.mDelayMax = 0.0f;
    }

    tLevelLogic* mLevel = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mGuns;
    Ekr::tRefCounterPtr<Ekr::tEntity> mZone;
};

// One explosion: the launch fires it and the barrage is done at once, unless that shell is
// tracked (a target, one shell a step): then it holds at 0.95 until the shell is gone, then
// reads 1.1 and is no longer usable.
TEST_F(ArtilleryBarrage, OneExplosionEndsAtOnceUnlessItsShellIsTracked)
{
    tRecordingArtillery zoneShot(mSceneGraph->fRootEntity());
    fAimed(zoneShot, 1);
    zoneShot.fBegin(nullptr);
    EXPECT_EQ(zoneShot.mAims.size(), 1u);
    EXPECT_FLOAT_EQ(zoneShot.fUpdate(nullptr, 0.1f), 1.0f);
    EXPECT_EQ(zoneShot.fTrackedShell(), nullptr);
    EXPECT_FALSE(zoneShot.fIsUsable());

    tRecordingArtillery tracked(mSceneGraph->fRootEntity());
    fAimed(tracked, 1);
    tracked.fSetTarget(fAt(tVec3f(5.0f, 0.0f, 5.0f)));
    tracked.fBegin(nullptr);
    ASSERT_EQ(tracked.mShells.size(), 1u);
    EXPECT_EQ(tracked.fTrackedShell(), tracked.mShells[0].fGetRawPtr());
    EXPECT_TRUE(tracked.fIsUsable());
    EXPECT_FLOAT_EQ(tracked.fUpdate(nullptr, 0.1f), 0.95f);
    EXPECT_FLOAT_EQ(tracked.fUpdate(nullptr, 0.1f), 0.95f);
    tracked.mShells[0]->fDelete();
    EXPECT_FLOAT_EQ(tracked.fUpdate(nullptr, 0.1f), 1.1f);
    EXPECT_EQ(tracked.fTrackedShell(), nullptr);
    EXPECT_FALSE(tracked.fIsUsable());
}

// With a target the line walks forward by the walking distance after each step's shells; with
// 0 shells a step the countdown never reloads and every shell falls on the target.
// Four explosions a second apart fire within one frame after 0, 1, 2 and 3 s at every frame
// step: a frame that finds a delay over late starts the next delay from when it was over.
TEST_F(ArtilleryBarrage, ItsStepsKeepTheirDelaysAtEveryFrameStep)
{
    for (const f32 step : {0.3f, 0.05f, 1.0f / 60.0f, 1.0f / 120.0f})
    {
        SCOPED_TRACE(step);
        tRecordingArtillery barrage(mSceneGraph->fRootEntity());
        fAimed(barrage, 4);
        barrage.mDelayMin = 1.0f;
        barrage.mDelayMax = 1.0f;
        barrage.fBegin(nullptr);
        std::vector<f32> fired{0.0f};
        f32 now = 0.0f;
        for (int frame = 0; frame < 100000 && fired.size() < 4; ++frame)
        {
            now += step;
            const std::size_t before = barrage.mAims.size();
            barrage.fUpdate(nullptr, step);
            if (barrage.mAims.size() != before)
            {
                fired.push_back(now);
            }
        }
        ASSERT_EQ(fired.size(), 4u);
        for (std::size_t k = 0; k < fired.size(); ++k)
        {
            EXPECT_GE(fired[k], static_cast<f32>(k) - 1e-4f) << "shot " << k;
            EXPECT_LT(fired[k], static_cast<f32>(k) + step + 1e-4f) << "shot " << k;
        }
    }
}

TEST_F(ArtilleryBarrage, TheTargetWalksOnlyWithShellsPerStep)
{
    struct tCase
    {
        Ekr::s32 mPerStep;
        std::vector<Ekr::f32> mZ;
    };
    for (const tCase& c : {tCase{0, {7.0f, 7.0f, 7.0f}}, tCase{1, {7.0f, 12.0f, 17.0f}},
                           tCase{2, {7.0f, 7.0f, 12.0f}}})
    {
        tRecordingArtillery barrage(mSceneGraph->fRootEntity());
        fAimed(barrage, 3);
        barrage.mExplosionsPerStep = c.mPerStep;
        barrage.mWalkingDistance = 5.0f;
        barrage.fSetTarget(fAt(tVec3f(1.0f, 0.0f, 7.0f)));
        barrage.fBegin(nullptr);
        barrage.fUpdate(nullptr, 0.1f);
        barrage.fUpdate(nullptr, 0.1f);
        ASSERT_EQ(barrage.mAims.size(), 3u) << c.mPerStep;
        for (std::size_t i = 0; i < 3; ++i)
        {
            fExpectNear(barrage.mAims[i], tVec3f(1.0f, 0.0f, c.mZ[i]), "aim");
        }
    }
}

// A wall of N shells spreads over its length across the walking direction, its ends included;
// fewer than 2 is a single shell on the line.
TEST_F(ArtilleryBarrage, AWallFiresFromEndToEnd)
{
    struct tCase
    {
        Ekr::u32 mShells;
        std::vector<Ekr::f32> mX;
    };
    // Walking along +z the perpendicular is (-1, 0, 0): offset k runs from -2 to 2.
    for (const tCase& c : {tCase{0, {10.0f}}, tCase{1, {10.0f}}, tCase{2, {12.0f, 8.0f}}, tCase{3, {12.0f, 10.0f, 8.0f}}})
    {
        tRecordingArtillery barrage(mSceneGraph->fRootEntity());
        fAimed(barrage, 1);
        barrage.mSimultaneousExplosions = c.mShells;
        barrage.mWallLength = 4.0f;
        barrage.fSetTarget(fAt(tVec3f(10.0f, 0.0f, 3.0f)));
        barrage.fBegin(nullptr);
        ASSERT_EQ(barrage.mAims.size(), c.mX.size()) << c.mShells;
        for (std::size_t i = 0; i < c.mX.size(); ++i)
        {
            fExpectNear(barrage.mAims[i], tVec3f(c.mX[i], 0.0f, 3.0f), "wall");
        }
        EXPECT_EQ(barrage.fTrackedShell() != nullptr, c.mShells < 2) << "only a single shell is tracked";
    }
}

// A step at the zones draws, in order: the occupancy choice (also when the dev variable turns
// it off), the zone, the point in the zone (only with a launcher) and the next delay. The aim
// is the zone's matrix applied to the point's x and z.
TEST_F(ArtilleryBarrage, AZoneStepDrawsInAFixedOrder)
{
    for (const char* percentage : {"1.0", "0.0"})
    {
        const Ekr::tScopedDevVar occupancy("Gameplay_Barrage_ArtilleryTargettingPercentage", percentage);
        Ekr::tRandom::fSeedObjectiveRand(777u);
        Ekr::tRandom expected(777u);
        expected.fFloatZeroToOne();
        EXPECT_EQ(expected.fInt(0, 0), 0);
        const Ekr::f32 vx = expected.fFloatMinusOneToOne();
        expected.fFloatMinusOneToOne();
        const Ekr::f32 vz = expected.fFloatMinusOneToOne();
        const Ekr::f32 delay = expected.fFloatZeroToOne();

        tRecordingArtillery barrage(mSceneGraph->fRootEntity());
        fAimed(barrage, 2);
        barrage.mDelayMin = 1.0f;
        barrage.mDelayMax = 3.0f;
        barrage.fBegin(nullptr);
        ASSERT_EQ(barrage.mAims.size(), 1u) << percentage;
        fExpectNear(barrage.mAims[0], tVec3f(100.0f + vx, 0.0f, 50.0f + vz), percentage);
        EXPECT_FLOAT_EQ(barrage.mShotTimer, 1.0f + delay * 2.0f) << percentage;
        EXPECT_EQ(Ekr::tRandom::fObjectiveRand().fState(), expected.fState()) << percentage;
    }

    // Without its launcher the step fires nothing and draws no point, but still counts.
    Ekr::tRandom::fSeedObjectiveRand(5u);
    Ekr::tRandom expected(5u);
    for (int i = 0; i < 3; ++i)
    {
        expected.fFloatZeroToOne();
    }
    tRecordingArtillery lost(mSceneGraph->fRootEntity());
    fAimed(lost, 2);
    lost.mSpawnPointName = Ekr::tStringPtr("Nowhere");
    lost.mDelayMin = 1.0f;
    lost.mDelayMax = 1.0f;
    lost.fBegin(nullptr);
    EXPECT_TRUE(lost.mAims.empty());
    EXPECT_EQ(lost.mShotsLeft, 1);
    EXPECT_FLOAT_EQ(lost.fUpdate(nullptr, 0.0f), 0.5f);
    EXPECT_EQ(Ekr::tRandom::fObjectiveRand().fState(), expected.fState());
}

// The target walks along the matrix's z column, normalised; a zero column walks along +z.
TEST(ArtilleryTarget, ADirectionlessTargetWalksAlongZ)
{
    struct tCase
    {
        tVec3f mColumn;
        tVec3f mDirection;
    };
    for (const tCase& c : {tCase{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, tCase{{0.0f, 0.0f, 1e-7f}, {0.0f, 0.0f, 1.0f}},
                           tCase{{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}}})
    {
        tArtilleryBarrage barrage;
        barrage.fSetTarget(fAt(tVec3f(2.0f, 1.0f, 3.0f), c.mColumn));
        EXPECT_EQ(barrage.mHasTarget, 1u);
        fExpectNear(barrage.mTargetPosition, tVec3f(2.0f, 1.0f, 3.0f), "position");
        fExpectNear(barrage.mTargetDirection, c.mDirection, "direction");
    }
}
} // namespace
} // namespace Gav
