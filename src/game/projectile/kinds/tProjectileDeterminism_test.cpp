// Flights and hits are the same in every run and on any number of workers: the workers write
// only their projectile's members, and every objective draw happens on the main thread in a
// fixed order.

#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/projectile/kinds/tLandMineLogic.hpp"
#include "game/projectile/kinds/tShellLogic.hpp"

#include "engine/math/tRandom.hpp"

#include <sstream>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

class ProjectileDeterminism : public tProjectileScene
{
protected:
    // A small generator of the test's own for the layout.
    f32 fNext()
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<f32>(mState >> 8) / 16777216.0f;
    }

    // Units, bullets, shells and mines laid out from the seed; the impacts in order with the
    // frame and the place, then every unit's hit points.
    std::string fRun(Ekr::s32 workers, u32 seed)
    {
        mScene->fClear();
        mUnits.clear();
        mEffects.clear();
        mEffectPositions.clear();
        mScene = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(workers));
        Ekr::tRandom::fSeedObjectiveRand(1234u);
        mState = seed;
        std::vector<tUnitLogic*> units;
        for (int i = 0; i < 24; ++i)
        {
            units.push_back(fSpawnUnit(tVec3f(fNext() * 80.0f - 40.0f, 0.0f, 20.0f + fNext() * 60.0f), 1, 100.0f));
        }
        for (int i = 0; i < 40; ++i)
        {
            const tVec3f from(fNext() * 80.0f - 40.0f, 0.5f, 0.0f);
            const tVec3f velocity(fNext() * 20.0f - 10.0f, fNext() * 4.0f - 2.0f, 40.0f + fNext() * 60.0f);
            tProjectileLogic* projectile = nullptr;
            const f32 kind = fNext();
            if (kind < 0.5f)
            {
                projectile = new tBulletLogic();
            }
            else if (kind < 0.8f)
            {
                tShellLogic* shell = new tShellLogic();
                shell->mBurstCount = 2;
                shell->mBurstCountdown = 0.3f + fNext();
                projectile = shell;
            }
            else
            {
                tLandMineLogic* mine = new tLandMineLogic();
                mine->fSetMineType(tLandMineLogic::cMineTypeProximity, 4.0f);
                projectile = mine;
            }
            projectile->mHitEffectOverride = Ekr::tStringPtr("Impact");
            projectile->fSetExplosionOverride(3.0f + fNext() * 4.0f, 0.2f, 30.0f, 15.0f);
            projectile->fSetProximityRadius(1.0f);
            fSpawnProjectile(projectile, from, velocity, 0);
            projectile->fSetLaunchVelocity(velocity);
            projectile->fInitPhysics();
        }
        // Bit for bit: every float as its exact hexadecimal form.
        std::ostringstream out;
        out << std::hexfloat;
        for (int frame = 0; frame < 60; ++frame)
        {
            const std::size_t before = mEffects.size();
            fFrame(1.0f / 30.0f);
            for (std::size_t i = before; i < mEffects.size(); ++i)
            {
                const tVec3f& p = mEffectPositions[i];
                out << frame << ':' << p.x << ',' << p.y << ',' << p.z << ' ';
            }
        }
        out << "| ";
        for (const auto& entity : mUnits)
        {
            const tUnitLogic* unit = tUnitLogic::fFromEntity(entity.fGetRawPtr());
            out << (unit != nullptr ? unit->fHitPoints() : -1.0f) << ' ';
        }
        return out.str();
    }

    u32 mState = 0;
};

TEST_F(ProjectileDeterminism, TwoRunsAndOneOrFourWorkersGiveEqualHitSequences)
{
    for (const u32 seed : {1u, 77u, 2024u})
    {
        const std::string first = fRun(0, seed);
        EXPECT_NE(first.find(':'), std::string::npos) << "something was hit: " << seed;
        EXPECT_EQ(fRun(0, seed), first) << seed;
        EXPECT_EQ(fRun(1, seed), first) << seed;
        EXPECT_EQ(fRun(4, seed), first) << seed;
    }
}
} // namespace
} // namespace Gav
