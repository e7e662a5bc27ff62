#include "game/effects/tLightningEffect.hpp"

#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

class LightningEffects : public ::testing::Test
{
protected:
    tLightningEffect* fSpawnEffect(const tVec3f& at, Ekr::s32 power)
    {
        tLightningEffect* effect = new tLightningEffect(*mDesc);
        effect->fSetPower(power);
        effect->fMoveTo(at);
        effect->fAttachAndSpawn(&mScene->fRootEntity());
        return effect;
    }

    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    const tLightningTrailDescPtr mDesc{new tLightningTrailDesc()};
};

TEST(LightningBoltValues, ColoursAndSeeds)
{
    EXPECT_EQ(tLightningBolt::fByteColour({1.0f, 0.5f, -1.0f, 2.0f}), 0xFF007FFFu);
    EXPECT_EQ(tLightningBolt::fSeedFrom(0.0f), 0u);
    // 2^31 + 0.5 rounds to 2^31 in single precision.
    EXPECT_EQ(tLightningBolt::fSeedFrom(0.5f), 0x80000000u);
    // (1 - 2^-24) 2^32 = 2^32 - 256.
    EXPECT_EQ(tLightningBolt::fSeedFrom(0.99999994f), 0xFFFFFF00u);
}

TEST_F(LightningEffects, LevelZeroIsOneStraightSegmentToTheDefaultEnd)
{
    tLightningEffect* effect = fSpawnEffect({1.0f, 2.0f, 3.0f}, 0);
    ASSERT_EQ(effect->fBoltCount(), 3u);
    tLightningBolt& bolt = effect->fBolt(0);
    EXPECT_EQ(bolt.fParent(), effect);
    const Ekr::u32 state = bolt.fRandom().fState();
    bolt.fRebuild();
    EXPECT_EQ(bolt.fRandom().fState(), state) << "no draws";
    ASSERT_EQ(bolt.fSegmentCount(), 1u);
    EXPECT_EQ(bolt.fRingPoint(0).mCentre, tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(bolt.fHead().mCentre, tVec3f(0.0f, 0.0f, 10.0f));
    effect->fDeleteImmediate();
}

TEST_F(LightningEffects, HigherLevelsDisplaceInnerPointsWithinTheAmplitudes)
{
    tLightningEffect* effect = fSpawnEffect({0.0f, 0.0f, 0.0f}, 2);
    effect->fSetEndPoint({40.0f, 0.0f, 0.0f});
    tLightningBolt& bolt = effect->fBolt(1);
    ASSERT_EQ(bolt.fCount(), 4u);
    Ekr::tRandom expected(bolt.fRandom().fState());
    for (Ekr::u32 i = 0; i < 6; ++i)
    {
        expected.fNext();
    }
    bolt.fRebuild();
    EXPECT_EQ(bolt.fRandom().fState(), expected.fState()) << "2 (2^2 - 1) draws";
    EXPECT_EQ(bolt.fRingPoint(0).mCentre, tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bolt.fHead().mCentre, tVec3f(40.0f, 0.0f, 0.0f));
    // Point 2 is the displaced middle (20, 0, 0) moved at most 10 along y and x; points 1 and 3
    // a further 5 from the middles of their halves.
    const tVec3f middle = bolt.fRingPoint(2).mCentre;
    EXPECT_LE(std::fabs(middle.x - 20.0f), 10.0f);
    EXPECT_LE(std::fabs(middle.y), 10.0f);
    EXPECT_EQ(middle.z, 0.0f);
    EXPECT_LE(std::fabs(bolt.fRingPoint(1).mCentre.y - middle.y * 0.5f), 5.0f);

    // The same level keeps the points as they are.
    bolt.fRingPoint(3).mCentre = tVec3f(7.0f, 7.0f, 7.0f);
    effect->fSetPower(2);
    EXPECT_EQ(bolt.fRingPoint(3).mCentre, tVec3f(7.0f, 7.0f, 7.0f));
    effect->fSetPower(3);
    EXPECT_EQ(bolt.fCount(), 8u);
    EXPECT_EQ(bolt.fRingPoint(3).mCentre, tVec3f(0.0f, 0.0f, 0.0f)) << "a new level resets them";
    effect->fDeleteImmediate();
}

TEST_F(LightningEffects, AlphaMovesAFifthOfTheWayEachThink)
{
    tLightningEffect* effect = fSpawnEffect({0.0f, 0.0f, 0.0f}, 1);
    tLightningBolt& bolt = effect->fBolt(2);
    EXPECT_EQ(bolt.fAlpha(), 0.0f);
    effect->fSetTargetAlpha(1.0f);
    bolt.fThinkST(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(bolt.fAlpha(), 0.2f);
    bolt.fThinkST(0.5f);
    EXPECT_FLOAT_EQ(bolt.fAlpha(), 0.36f);
    effect->fDeleteImmediate();
}
} // namespace
} // namespace Gav
