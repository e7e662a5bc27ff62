/*
 * Checks the flare's launch values, its flight time and the cases where no flare comes out. A stub
 * replaces scene loading, and gSpawnable decides whether it yields an entity. The first test steps
 * the logic by hand, frame by frame; the second compares launches from equal random states and
 * then provokes two refusals.
 */
#include "game/world/tVerreyLightLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

bool gSpawnable = true;

Ekr::tEntity* fSpawnFlareScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path, Ekr::tEntity*, bool)
{
    if (!gSpawnable || path != tVerreyLightLogic::fScenePath())
    {
        return nullptr;
    }
    Ekr::tEntity* entity = new Ekr::tEntity();
    // Attaching to the parent makes the flare count in fChildCount, which the failure checks rely
    // on.
    entity->fAttachAndSpawn(&parent);
    return entity;
}

class Flares : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        gSpawnable = true;
        Ekr::tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildFromProxy = &fSpawnFlareScene;
        Ekr::tEntity::fSetSceneFileSpawning(spawning);
    }
    void TearDown() override
    {
        // The spawning hook is static state of tEntity, so it would outlive this fixture if it
        // were not cleared here.
        Ekr::tEntity::fSetSceneFileSpawning({});
        tRoadTestLevel::TearDown();
    }
};

TEST_F(Flares, ADefaultFlareClimbsDriftsAndGoesOutAfterAboutFourSeconds)
{
    const tVec3f from(10.0f, 3.0f, -4.0f);
    tVerreyLightLogic* flare = tVerreyLightLogic::fLaunch(from);
    ASSERT_NE(flare, nullptr);
    Ekr::tEntity* entity = flare->fOwnerEntity();
    EXPECT_EQ(entity->fParent(), mLevel->fOwnerEntity());
    EXPECT_EQ(entity->fGetPosition(), from);
    EXPECT_NE(flare->fSound(), nullptr);
    EXPECT_EQ(flare->fAcceleration(), tVec3f(0.0f, -11.0f, 0.0f));
    EXPECT_FLOAT_EQ(flare->fVelocity().y, 20.0f);
    const Ekr::f32 drift = std::hypot(flare->fVelocity().x, flare->fVelocity().z);
    EXPECT_LE(drift, 2.0f + 1e-5f);
    EXPECT_GT(drift, 0.0f);
    EXPECT_FLOAT_EQ(flare->fEndHeight(), -2.0f);

    // y(t) = 3 + 20 t - 5.5 t^2 reaches -2 at t = (20 + sqrt(510)) / 11, about 3.87 s.
    const Ekr::f32 dt = 1.0f / 60.0f;
    Ekr::u32 frames = 0;
    // The cap of 600 frames is 10 s of flight, so a flare that never goes out fails the time check
    // below instead of hanging the test.
    while (!entity->fIsDeletedOrQueued() && frames < 600)
    {
        flare->fActST(dt);
        flare->fMoveST(dt);
        ++frames;
    }
    // The tolerance of 0.05 s is three frames. It covers the stepwise integration and the extra
    // frame that arises because fActST runs before fMoveST and so sees a move one frame late.
    EXPECT_NEAR(static_cast<Ekr::f32>(frames) * dt, (20.0f + std::sqrt(510.0f)) / 11.0f, 0.05f);
    EXPECT_LE(entity->fGetPosition().y, -2.0f);
    EXPECT_LE(std::hypot(flare->fVelocity().x, flare->fVelocity().z), 2.0f + 1e-5f) << "drift is constant";
}

TEST_F(Flares, EqualObjectiveStatesLaunchEqualFlaresAndFailuresLaunchNone)
{
    Ekr::tRandom::fSeedObjectiveRand(1234);
    const tVerreyLightLogic* first = tVerreyLightLogic::fLaunch({0, 0, 0});
    // The first launch used up draws, so the seed is set again to give the second the same
    // starting state.
    Ekr::tRandom::fSeedObjectiveRand(1234);
    const tVerreyLightLogic* second = tVerreyLightLogic::fLaunch({0, 0, 0});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->fVelocity(), second->fVelocity());

    gSpawnable = false;
    // Counted after the two successful launches, so a child left behind by a refused one would
    // show.
    const Ekr::u32 children = mLevel->fOwnerEntity()->fChildCount();
    EXPECT_EQ(tVerreyLightLogic::fLaunch({0, 0, 0}), nullptr) << "an unspawnable scene";
    gSpawnable = true;
    {
        const Ekr::tScopedDevVar gravity("Gameplay_Generators_VerreyLights_Gravity", "0");
        EXPECT_EQ(tVerreyLightLogic::fLaunch({0, 0, 0}), nullptr) << "a gravity that never brings it down";
    }
    EXPECT_EQ(mLevel->fOwnerEntity()->fChildCount(), children);
}
} // namespace
} // namespace Gav
