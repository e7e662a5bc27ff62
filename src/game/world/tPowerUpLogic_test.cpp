/*
 * Drives power-ups through their act, move and co-render steps by hand and checks the fall, the
 * landing, the hover, the deletions and the menu. The fixture lays a ground box with its top at y
 * = 0 inside wider level bounds, and its helper spawns a power-up at a chosen point. The tests
 * call the steps directly instead of ticking the scene, so each test decides which step runs and
 * when its effect is looked at.
 */
#include "game/world/tPowerUpLogic.hpp"

#include "game/player/tPlayer.hpp"
#include "game/unit/state/tHitRecord.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/scene/spatial/tSpatialObject.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

class PowerUps : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        // The bounds reach 50 units either way in X and Z and the ground only 20: a drop at x = 2
        // lands, one at x = 80 is out of the level.
        mBounds =
            new Ekr::tSpatialEntity(Ekr::Math::tAabbf({-50.0f, -10.0f, -50.0f}, {50.0f, 10.0f, 50.0f}), 0);
        mBounds->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mLevel->fRegisterLevelBoundsVolume(mBounds.fGetRawPtr());
        mLevel->fApplyLevelBounds();
        fGround({-20.0f, -1.0f, -20.0f}, {20.0f, 0.0f, 20.0f});
    }
    void TearDown() override
    {
        // The fixture's own references go before the base class takes the level down.
        mPowerUps.clear();
        mBounds.fRelease();
        tRoadTestLevel::TearDown();
    }
    tPowerUpLogic* fPowerUp(const tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        // Placed before the spawn, because the fall starts where the power-up spawns.
        entity->fMoveTo(at);
        tPowerUpLogic* logic = new tPowerUpLogic();
        entity->fAcquireLogic(logic);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        // Keeps the entity, so a test can still question it after its deletion has been queued.
        mPowerUps.push_back(entity);
        return logic;
    }
    static void fFrame(tPowerUpLogic& logic, Ekr::f32 dt)
    {
        logic.fActST(dt);
        logic.fMoveST(dt);
        logic.fCoRenderMT(dt);
    }

    Ekr::tRefCounterPtr<Ekr::tSpatialEntity> mBounds;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mPowerUps;
};

TEST_F(PowerUps, FallsOntoTheGroundThenBobsWithinOneUnitAboveIt)
{
    tPowerUpLogic* powerUp = fPowerUp({2.0f, 10.0f, 3.0f});
    const Ekr::f32 dt = 1.0f / 30.0f;
    powerUp->fCoRenderMT(dt);
    // The velocity changes first and the new one moves the power-up: after one step from rest it
    // is -0.327, which takes y from 10 to about 9.9891.
    EXPECT_FLOAT_EQ(powerUp->fFallVelocity().y, -9.81f * dt);
    EXPECT_FLOAT_EQ(powerUp->fPosition().y, 10.0f - 9.81f * dt * dt);
    EXPECT_TRUE(powerUp->fFalling());
    // One step has already run; the time check below adds it back with frames + 1.
    Ekr::u32 frames = 0;
    // The cap of 300 frames, 10 seconds, makes a fall that never lands fail the assertion below
    // instead of hanging the test.
    while (powerUp->fFalling() && frames < 300)
    {
        fFrame(*powerUp, dt);
        ++frames;
    }
    ASSERT_FALSE(powerUp->fFalling());
    // About sqrt(2 x 10 / 9.81) = 1.43 s.
    EXPECT_NEAR(static_cast<Ekr::f32>(frames + 1) * dt, 1.43f, 0.1f);
    EXPECT_NEAR(powerUp->fGroundHeight(), 0.0f, 1e-4f);
    EXPECT_NEAR(powerUp->fPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(powerUp->fPosition().z, 3.0f, 1e-5f);

    const Ekr::tEntity* entity = powerUp->fOwnerEntity();
    // The landing came in a co-render step, after that frame's move, so this is the first move
    // step on the ground.
    powerUp->fMoveST(dt);
    EXPECT_NEAR(entity->fGetPosition().y, 0.5f, 1e-4f) << "the hover starts half a unit up";
    for (Ekr::u32 i = 0; i < 200; ++i)
    {
        fFrame(*powerUp, dt);
        EXPECT_GE(entity->fGetPosition().y, -1e-4f);
        EXPECT_LE(entity->fGetPosition().y, 1.0f + 1e-4f);
    }
    EXPECT_FALSE(entity->fIsDeletedOrQueued());
}

TEST_F(PowerUps, AFallOutsideTheLevelDeletesIt)
{
    tPowerUpLogic* powerUp = fPowerUp({80.0f, 5.0f, 0.0f});
    powerUp->fCoRenderMT(1.0f / 30.0f);
    // The co-render step only marks the fall as out of the level; the act step that follows queues
    // the deletion.
    EXPECT_TRUE(powerUp->fOutOfLevel());
    EXPECT_FALSE(powerUp->fOwnerEntity()->fIsDeletedOrQueued());
    powerUp->fActST(1.0f / 30.0f);
    EXPECT_TRUE(powerUp->fOwnerEntity()->fIsDeletedOrQueued());
}

TEST_F(PowerUps, OnlyAHitOfKindZeroLeavesItStanding)
{
    for (const Ekr::s32 kind : {0, 1, 3})
    {
        // Each kind gets a power-up of its own, since a hit may delete the one it strikes.
        tPowerUpLogic* powerUp = fPowerUp({0.0f, 1.0f, 0.0f});
        tHitRecord hit;
        hit.mDamageType = kind;
        powerUp->fApplyDamage(hit, tDamageResult());
        EXPECT_EQ(powerUp->fOwnerEntity()->fIsDeletedOrQueued(), kind != 0) << kind;
    }
}
// The menu a power-up opens belongs to the player's user and game controller, and the menu
// script's "DefaultSetup" sets it up, given one table of named arguments; without a menu script
// the call is kept all the same.
TEST_F(PowerUps, ItsMenuIsThePlayersAndTheScriptSetsItUp)
{
    tPowerUpLogic* powerUp = fPowerUp({0.0f, 0.0f, 0.0f});
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const tPlayerPtr player(new tPlayer(user));
    const Gui::tRadialMenuPtr menu = powerUp->fMakeIndicator(*player);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->fUser(), user.fGetRawPtr());
    EXPECT_EQ(menu->fController(), &player->fGameController());
    EXPECT_EQ(menu->fCallText(), "DefaultSetup(object)");
}
} // namespace
} // namespace Gav
