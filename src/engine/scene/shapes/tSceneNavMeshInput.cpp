#include "engine/scene/shapes/tSceneNavMeshInput.hpp"

#include "engine/scene/shapes/tMeshEntity.hpp"
#include "engine/scene/spatial/tSpatialObject.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <unordered_set>
#include <vector>

namespace Ekr
{
namespace
{
void fTriangles(tEntity& entity, std::vector<Math::tTrianglef>& out)
{
    tGrowableArray<Math::tTrianglef> triangles;
    entity.fCollectTriangles(triangles);
    out.insert(out.end(), triangles.fBegin(), triangles.fEnd());
}

Pathfinding::tNavMeshVolume fVolume(tSpatialEntity& entity)
{
    Pathfinding::tNavMeshVolume volume;
    fTriangles(entity, volume.mTriangles);
    volume.mBottom = entity.fWorldSpaceBox().mMin.y;
    volume.mTop = entity.fWorldSpaceBox().mMax.y;
    return volume;
}
} // namespace

bool tSceneNavMeshInput::fGather(Pathfinding::tNavMeshInput& out)
{
    if (mNames.mGroundFlag < 0 || mNames.mModifierEnum < 0)
    {
        return false;
    }
    const u32 groundMask = 1u << (static_cast<u32>(mNames.mGroundFlag) % 32u);
    // An entity filed in several sets is gathered once.
    std::unordered_set<const tSpatialEntity*> met;
    const auto visit = [&](tSpatialEntity& entity)
    {
        if (!met.insert(&entity).second)
        {
            return;
        }
        if (entity.fHasAnyGameTagInHierarchy(groundMask))
        {
            fTriangles(entity, out.mTriangles);
            return;
        }
        const s32 value = entity.fQueryEnumValueInherited(mNames.mModifierEnum, -1);
        if (value != -1 && value == mNames.mCarve)
        {
            out.mCarve.push_back(fVolume(entity));
        }
        else if (value != -1 && value == mNames.mSlow)
        {
            out.mSlow.push_back(fVolume(entity));
        }
        else if ((value != -1 && value == mNames.mSolid) || fLogicCast<tMeshEntity>(&entity) != nullptr)
        {
            fTriangles(entity, out.mTriangles);
        }
    };
    for (u32 set = 0; set < mScene.fSpatialSetCount(); ++set)
    {
        std::vector<const tDynamicQuadtreeNode*> stack = {&mScene.fSpatialSet(set).fRoot()};
        while (!stack.empty())
        {
            const tDynamicQuadtreeNode* node = stack.back();
            stack.pop_back();
            for (const tSpatialObject* object : node->mObjects)
            {
                if (object != nullptr && object->mOwner != nullptr)
                {
                    visit(*object->mOwner);
                }
            }
            // Children in order: pushed last to first.
            for (s32 child = 3; child >= 0; --child)
            {
                if (node->mChildren[child] != nullptr)
                {
                    stack.push_back(node->mChildren[child]);
                }
            }
        }
    }
    return true;
}
} // namespace Ekr
