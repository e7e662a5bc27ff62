/*
 * Runs area-damage volumes in a small projectile scene and judges them by the hit points of units
 * placed in and around the box. fVolume builds the tree, with or without a dealer on top, and the
 * tests step frames so that query, report and damage can follow one another. The cases cover team
 * filtering, switching off, a volume without a team, and the insta-kill kind.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/tAreaDamageLogic.hpp"
#include "game/unit/logics/tDamageDealerEntity.hpp"

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

class AreaDamageLogic : public tProjectileScene
{
protected:
    // A volume of the box (-10..10) below a dealer of team 1 that takes 1 hit point per hit.
    template <class T>
    T* fVolume(T* volume, bool underDealer)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> holder;
        if (underDealer)
        {
            tHitRecord hit;
            tDamageSource source;
            source.mTeam = 1;
            hit.fSetSource(source);
            hit.mAmount = 1.0f;
            holder = Ekr::tRefCounterPtr<Ekr::tEntity>(tDamageDealerEntity::fCreate(hit, 0).fGetRawPtr());
        }
        else
        {
            // A plain entity carries no logic, so the volume finds no dealer above it.
            holder = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
        }
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAddChild(
            new Ekr::tBoxEntity(tAabbf(tVec3f(-10.0f, -10.0f, -10.0f), tVec3f(10.0f, 10.0f, 10.0f)), false));
        entity->fAcquireLogic(volume);
        holder->fAddChild(entity.fGetRawPtr());
        // Spawning comes last: fOnSpawn reads the box child and the dealer above, so both must
        // already be in place.
        holder->fAttachAndSpawn(&fRoot());
        fKeep(volume);
        return volume;
    }
};

TEST_F(AreaDamageLogic, ATeamOneVolumeReportsTeamsZeroAndTwoEveryFrameWhileActive)
{
    tUnitLogic* enemy = fSpawnUnit(tVec3f(1.0f, 0.0f, 0.0f), 0, 100.0f);
    tUnitLogic* neutral = fSpawnUnit(tVec3f(-1.0f, 0.0f, 0.0f), 2, 100.0f);
    tUnitLogic* friendly = fSpawnUnit(tVec3f(0.0f, 0.0f, 1.0f), 1, 100.0f);
    // At x = 30 this unit is well beyond the box, which ends at 10.
    tUnitLogic* outside = fSpawnUnit(tVec3f(30.0f, 0.0f, 0.0f), 0, 100.0f);
    tAreaDamageLogic* volume = fVolume(new tAreaDamageLogic(), true);
    EXPECT_EQ(volume->fShotData().fTeam(), 1) << "the team of the dealer above";
    // Six frames at 1 point each could take 100 down to 94. The limit of 96 asks for at least four
    // hits, leaving room for frames before the first query result.
    for (int frame = 0; frame < 6; ++frame)
    {
        fFrame(0.1f);
    }
    // Reported every frame from the first query on: the dealer hits once a frame.
    EXPECT_LE(enemy->fHitPoints(), 96.0f);
    // Equal hit points show that the neutral unit was hit as often as the enemy.
    EXPECT_FLOAT_EQ(neutral->fHitPoints(), enemy->fHitPoints());
    EXPECT_FLOAT_EQ(friendly->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(outside->fHitPoints(), 100.0f);
    const f32 before = enemy->fHitPoints();
    volume->fSetActive(false);
    for (int frame = 0; frame < 4; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_GE(enemy->fHitPoints(), before - 1.0f) << "inactive: at most the hit already handed over";
    // Taken after four inactive frames, when any hit still on its way has landed, so one more
    // frame must change nothing.
    const f32 idle = enemy->fHitPoints();
    fFrame(0.1f);
    EXPECT_FLOAT_EQ(enemy->fHitPoints(), idle);
}

TEST_F(AreaDamageLogic, WithoutATeamOrRootTheVolumeStaysInert)
{
    tAreaDamageLogic* volume = fVolume(new tAreaDamageLogic(), false);
    fFrame(0.0f);
    // The box was added during the spawn and cleared again when no team turned up.
    EXPECT_EQ(volume->fProximity().fShapes().fCount(), 0u);
}

TEST_F(AreaDamageLogic, TheInstaKillVolumeKillsEnemiesInside)
{
    fSpawnUnit(tVec3f(1.0f, 0.0f, 0.0f), 0, 100.0f);
    fSpawnUnit(tVec3f(-1.0f, 0.0f, 0.0f), 2, 100.0f);
    tUnitLogic* friendly = fSpawnUnit(tVec3f(0.0f, 0.0f, 1.0f), 1, 100.0f);
    tUnitLogic* hero = fSpawnUnit(tVec3f(0.0f, 0.0f, -1.0f), 0, 100.0f, 0, new tHeroNotTakenOver());
    // No dealer is needed, as this kind has team 1 from its constructor and kills by itself.
    fVolume(new tInstaKillAreaDamageLogic(), false);
    // Finding and killing happen in different phases of a frame, so several frames are run.
    for (int frame = 0; frame < 3; ++frame)
    {
        fFrame(0.1f);
    }
    // Killed units are removed with their entities (no table row gives them damage states).
    for (const u32 killed : {0u, 1u})
    {
        // Indices 0 and 1 are the first two units spawned above. Either a missing logic or spent
        // hit points counts as killed.
        const tUnitLogic* unit = tUnitLogic::fFromEntity(mUnits[killed].fGetRawPtr());
        EXPECT_TRUE(unit == nullptr || unit->fHitPoints() <= 0.0f) << killed;
    }
    EXPECT_FLOAT_EQ(friendly->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(hero->fHitPoints(), 100.0f) << "an enemy hero no player has taken over is no target";
}
} // namespace
} // namespace Gav
