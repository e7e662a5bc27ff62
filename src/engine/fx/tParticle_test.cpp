#include "engine/fx/tParticle.hpp"

#include "engine/base/containers/tGrowableArray.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace Ekr::Effects
{
namespace
{
tParticle fMakeParticle(f32 angle, f32 unitValue)
{
    return tParticle(1.0f, 0.0f, angle, unitValue, Math::tVec2f(1.0f, 1.0f), Math::tVec3f(0.0f, 0.0f, 0.0f),
                     Math::tVec3f(0.0f, 0.0f, 0.0f), Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// floor(fraction x 65535 + 0.5) of the fraction of a turn, or of the clamped unit value.
TEST(tParticle, AnglesAndUnitValuesPackIntoSixteenBits)
{
    struct tCase
    {
        f32 mAngle;
        u16 mAngleExpected;
        f32 mUnit;
        u16 mUnitExpected;
    };
    const tCase cases[] = {
        {-1.5707964f, 49151, 1.5f, 65535}, // -pi/2 is three quarters of a turn
        {6.283185f, 0, -0.2f, 0},          // a whole turn is none
        {3.1415927f, 32768, 0.5f, 32768},  // floor(32767.5 + 0.5)
        {0.0f, 0, 1.0f, 65535},
    };
    for (const tCase& test : cases)
    {
        const tParticle particle = fMakeParticle(test.mAngle, test.mUnit);
        EXPECT_EQ(particle.fPackedAngle(), test.mAngleExpected) << test.mAngle;
        EXPECT_EQ(particle.fPackedUnitValue(), test.mUnitExpected) << test.mUnit;
        EXPECT_EQ(particle.mThird, 0.0f);
    }
    // Angles no number of turns can bring into range end; they pack as 0.
    tParticle particle;
    particle.fSetAngle(1.0e30f);
    EXPECT_LE(particle.fPackedAngle(), 65535);
    particle.fSetAngle(std::numeric_limits<f32>::infinity());
    EXPECT_EQ(particle.fPackedAngle(), 0);
}

TEST(tParticle, EveryParticleThatExistsIsCounted)
{
    const s64 before = tParticle::fLiveCount();
    {
        auto* a = new tParticle(fMakeParticle(0.0f, 0.0f));
        auto* b = new tParticle;
        auto* c = new tParticle(fMakeParticle(1.0f, 0.5f));
        const tParticle copy(*c);
        EXPECT_EQ(copy.fPackedAngle(), c->fPackedAngle());
        EXPECT_EQ(tParticle::fLiveCount(), before + 4);
        delete a;
        delete b;
        EXPECT_EQ(tParticle::fLiveCount(), before + 2) << "three made, one copied, two destroyed";
        delete c;
    }
    EXPECT_EQ(tParticle::fLiveCount(), before);

    // An array that grows by copying and destroying its old elements leaves the count as it was.
    {
        tGrowableArray<tParticle> particles;
        for (int i = 0; i < 100; ++i)
        {
            particles.fPushBack(fMakeParticle(0.1f * static_cast<f32>(i), 0.5f));
        }
        EXPECT_EQ(tParticle::fLiveCount(), before + 100);
    }
    EXPECT_EQ(tParticle::fLiveCount(), before);
}

TEST(tParticle, ThreadsMakingAndDestroyingLeaveTheCountAsItWas)
{
    const s64 before = tParticle::fLiveCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            []
            {
                std::vector<tParticle> kept;
                for (int round = 0; round < 200; ++round)
                {
                    kept.emplace_back();
                    const tParticle copy(kept.back());
                    if (kept.size() > 8)
                    {
                        kept.clear();
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(tParticle::fLiveCount(), before);
}
} // namespace
} // namespace Ekr::Effects
