#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
TEST(PhysicsWorld, TheSceneGraphUpdatesItsWorldOnlyWhileUnpaused)
{
    tPhysicsWorld::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    auto* world = static_cast<tPhysicsWorld*>(sceneGraph->fPhysicsWorld());
    ASSERT_NE(world, nullptr);
    sceneGraph->fTick(0.1f);
    sceneGraph->fSetPauseMask(1);
    sceneGraph->fTick(0.1f);
    EXPECT_EQ(world->fUpdateCount(), 1u);
    std::string stats;
    world->fAppendStats(stats);
    EXPECT_FALSE(stats.empty());
}
} // namespace
} // namespace Ekr
