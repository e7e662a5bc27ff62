// Objects the engine makes before the entry point.

#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// The engine's own spatial sets hold 1 to 4 whatever unit asked first; later kinds follow.
TEST(StartUpObjects, TheEnginesSpatialSetsAreOneToFour)
{
    const tSceneGraph::tEngineSpatialSets& sets = tSceneGraph::fEngineSpatialSets();
    EXPECT_EQ(sets.mRendered[0], 1);
    EXPECT_EQ(sets.mRendered[1], 2);
    EXPECT_EQ(sets.mDecals, 3);
    EXPECT_EQ(sets.mLights, 4);
    EXPECT_GT(tSceneGraph::fNewSpatialSetIndex(), 4);
}
} // namespace
} // namespace Ekr
