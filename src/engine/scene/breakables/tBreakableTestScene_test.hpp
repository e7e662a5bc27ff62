#pragma once

// What the breakable tests share: a scene graph with an owner entity below its root, and mesh
// entities whose one triangle spans a given box.

#include "engine/scene/shapes/tMeshEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Ekr::BreakableTest
{
inline Math::tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return Math::tAabbf(Math::tVec3f(x0, y0, z0), Math::tVec3f(x1, y1, z1));
}

// A mesh whose box is the given one (owner space at the identity), with the state mask.
inline tMeshEntity* fMesh(tEntity& parent, const Math::tAabbf& box, u16 stateMask)
{
    tGrowableArray<Math::tTrianglef> triangles;
    triangles.fPushBack(
        Math::tTrianglef(box.mMin, box.mMax, Math::tVec3f(box.mMin.x, box.mMax.y, box.mMax.z)));
    auto* mesh = new tMeshEntity(std::move(triangles));
    mesh->fSetStateMask(stateMask);
    mesh->fAttachAndSpawn(&parent);
    return mesh;
}

class tBreakableScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSceneGraph = tRefCounterPtr<tSceneGraph>(new tSceneGraph());
        mOwner = new tEntity();
        mOwner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    }
    void TearDown() override { mSceneGraph->fClear(); }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
    tEntity* mOwner = nullptr;
};
} // namespace Ekr::BreakableTest
