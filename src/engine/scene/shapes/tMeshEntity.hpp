#pragma once

// A mesh of the level's static geometry, as the physics sees it: its triangles, and the mesh
// collision shape made over it.

#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/scene/shapes/tTriangleListEntity.hpp"

namespace Ekr
{
class tMeshEntity : public tTriangleListEntity
{
public:
    static const tLogicClassToken cClassToken;

    explicit tMeshEntity(tGrowableArray<Math::tTrianglef> triangles)
        : tTriangleListEntity(std::move(triangles))
    {
    }

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // The mesh shape over the entity; null for an entity that is not a mesh entity.
    static tRefCounterPtr<tCollisionShape> fMakeCollisionShape(tEntity& entity);
};
} // namespace Ekr
