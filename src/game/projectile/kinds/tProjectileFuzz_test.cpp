// Shells and mines with hostile settings from a fixed seed (huge, tiny, zero, negative and
// not-a-number values) fly, bounce, burst and blow up without crashing or hanging.

#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/kinds/tLandMineLogic.hpp"
#include "game/projectile/kinds/tRocketLogic.hpp"
#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/projectile/kinds/tFakeShellServices_test.hpp"

#include <cmath>
#include <limits>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

class ProjectileFuzz : public tProjectileScene
{
protected:
    f32 fValue()
    {
        mState = mState * 1664525u + 1013904223u;
        const Ekr::u32 pick = (mState >> 24) % 8;
        const f32 r = static_cast<f32>(mState & 0xFFFF) / 65536.0f;
        switch (pick)
        {
            case 0:
                return 0.0f;
            case 1:
                return -r * 100.0f;
            case 2:
                return 1e30f;
            case 3:
                return std::numeric_limits<f32>::quiet_NaN();
            case 4:
                return 1e-30f;
            default:
                return r * 50.0f;
        }
    }
    // A small whole number, drawn apart from the floats (a float cast to int could overflow).
    Ekr::s32 fCount(Ekr::u32 limit)
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<Ekr::s32>((mState >> 16) % limit);
    }
    Ekr::u32 mState = 99;
};

TEST_F(ProjectileFuzz, HostileShellsAndMinesRunClean)
{
    const tFakeShellServices bursts(
        [this](tShellLogic&, const Ekr::tFilePathPtr&) -> Ekr::tEntity*
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            entity->fAcquireLogic(new tShellLogic());
            entity->fAttachAndSpawn(&fRoot());
            return entity.fGetRawPtr();
        });
    tHalfWayTarget* floor =
        new tHalfWayTarget(tAabbf(tVec3f(-500.0f, -2.0f, -500.0f), tVec3f(500.0f, 0.0f, 500.0f)), tVec3f(0.0f, 1.0f, 0.0f));
    floor->fAddGameTags(0x1);
    floor->fAttachAndSpawn(&fRoot());
    tUnitLogic* unit = fSpawnUnit(tVec3f(0.0f, 0.0f, 10.0f), 1, 100.0f);
    fKeep(unit);
    for (int round = 0; round < 4; ++round)
    {
        for (int i = 0; i < 25; ++i)
        {
            tProjectileLogic* projectile = nullptr;
            if (i % 3 == 0)
            {
                tLandMineLogic* mine = new tLandMineLogic();
                mine->fSetMineType(fCount(4), fValue());
                mine->fSetExplosion(fValue(), fValue(), fValue(), fValue());
                projectile = mine;
            }
            else if (i % 3 == 1)
            {
                tShellLogic* shell = new tShellLogic();
                shell->mBurstCount = fCount(4);
                shell->mBurstCountdown = fValue();
                shell->mBurstOffset = fValue();
                shell->mBurstSpread = fValue();
                shell->fSetBounces(fCount(3), fValue());
                projectile = shell;
            }
            else
            {
                tRocketLogic* rocket = new tRocketLogic();
                rocket->mGuidanceMode = fCount(4);
                rocket->mThrustDelayTimer = fValue();
                rocket->fSetTurnRate(fValue());
                projectile = rocket;
            }
            projectile->fSetProximityRadius(fValue());
            const tVec3f velocity(fValue(), fValue(), fValue());
            fSpawnProjectile(projectile, tVec3f(fValue(), fValue(), fValue()), velocity, 0);
            projectile->fSetLaunchVelocity(velocity);
            projectile->fSetTarget(nullptr, tVec3f(fValue(), 0.0f, fValue()));
            projectile->fInitPhysics();
        }
        for (int frame = 0; frame < 20; ++frame)
        {
            fFrame(1.0f / 30.0f);
            // Whatever the blasts' values, the unit's hit points stay a number from 0 to its 100.
            const f32 hitPoints = unit->fHitPoints();
            EXPECT_TRUE(hitPoints >= 0.0f && hitPoints <= 100.0f) << "round " << round << ": " << hitPoints;
        }
    }
    // The shells and mines got as far as their sounds and blasts: the unit lost hit points.
    EXPECT_FALSE(mSounds.empty());
    EXPECT_LT(unit->fHitPoints(), 100.0f);
}
} // namespace
} // namespace Gav
