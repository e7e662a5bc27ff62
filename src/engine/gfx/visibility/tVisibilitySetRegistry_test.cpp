#include "engine/gfx/visibility/tVisibilitySetRegistry.hpp"

#include "engine/gfx/visibility/tBoundingSphereList.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
TEST(VisibilitySetRegistry, ASceneGraphOwnsOneAndALevelClearDropsItsSets)
{
    tVisibilitySetRegistry::fRegisterWithSceneGraphs();
    tBoundingSphereList::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());

    auto* sets = static_cast<tVisibilitySetRegistry*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(sets, nullptr);
    tEntity& root = sceneGraph->fRootEntity();
    const tStringPtr name("interior");
    sets->fAddEntity(name, &root, false);
    sets->fAddEntity(name, &root, true);
    sets->fAddEntity(tStringPtr("exterior"), &root, true);
    EXPECT_EQ(sets->fSetCount(), 2u);
    ASSERT_NE(sets->fFindSet(name), nullptr);
    EXPECT_EQ(sets->fFindSet(name)->mMembers.fCount(), 1u);
    EXPECT_FALSE(sets->fFindSet(name)->mMembers[0].mInvert);
    sceneGraph->fClearLevel();
    EXPECT_EQ(sets->fSetCount(), 0u);

    auto* spheres = static_cast<tBoundingSphereList*>(sceneGraph->fSphereList());
    ASSERT_NE(spheres, nullptr);
    spheres->fAdd(Math::tSphere<f32>(Math::tVec3f(0, 0, 0), 1.0f), 7, &root, 1);
    spheres->fUpdate(7, Math::tSphere<f32>(Math::tVec3f(0, 0, 0), 2.0f));
    EXPECT_EQ(spheres->fFind(7)->mSphere.mRadius, 2.0f);
    spheres->fRemove(7);
    EXPECT_EQ(spheres->fCount(), 0u);
}
} // namespace
} // namespace Ekr::Gfx
