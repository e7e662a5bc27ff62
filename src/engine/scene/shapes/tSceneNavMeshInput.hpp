#pragma once

// The input of a navigation build gathered from a scene graph: every entity filed in the
// scene's spatial sets, visited depth first through each set's tree, adds its triangles when it
// or an ancestor carries the ground tag or its navigation-mesh modifier says solid; a carve or
// slow modifier becomes a volume of its triangles between the bottom and top of its world box;
// a mesh entity without either adds its triangles. The caller names the ground tag and the
// modifier enumeration as the project file numbers them.

#include "engine/nav/mesh/tNavMeshBuilder.hpp"

namespace Ekr
{
class tSceneGraph;

class tSceneNavMeshInput final : public Pathfinding::tNavMeshInputSource
{
public:
    struct tNames
    {
        // The bit index of the "Ground" game flag, -1 when the project has none.
        s32 mGroundFlag = -1;
        // The key of the "NavMeshModifier" enumeration, -1 when the project has none, and the
        // indices of its solid, carve and slow values.
        s32 mModifierEnum = -1;
        s32 mSolid = -1;
        s32 mCarve = -1;
        s32 mSlow = -1;
    };

    tSceneNavMeshInput(const tSceneGraph& scene, const tNames& names) noexcept : mScene(scene), mNames(names)
    {
    }

    // False when the ground tag or the modifier enumeration is missing.
    bool fGather(Pathfinding::tNavMeshInput& out) override;

private:
    const tSceneGraph& mScene;
    tNames mNames;
};
} // namespace Ekr
