/*
 * Keeps a mesh's flags and its place in the spatial sets in step, and makes the collision shape
 * over it.
 */
#include "engine/scene/shapes/tMeshEntity.hpp"

#include "engine/physics/shapes/tTriangleSourceShape.hpp"

namespace Ekr
{
const tLogicClassToken tMeshEntity::cClassToken{"tMeshEntity"};

tLogic* tMeshEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tTriangleListEntity::fQueryDerived(token);
}

void tMeshEntity::fSetFlags(u32 flags, bool set)
{
    mFlags = set ? (mFlags | flags) : (mFlags & ~flags);
    // Runs on every call, even if the hidden bit did not change: setting 0x1 on a visible mesh
    // calls fAddToSpatialSets again.
    if (fIsHidden())
    {
        fRemoveFromSpatialSets();
    }
    else
    {
        fAddToSpatialSets();
    }
}

tRefCounterPtr<tCollisionShape> tMeshEntity::fMakeCollisionShape(tEntity& entity)
{
    tMeshEntity* mesh = fLogicCast<tMeshEntity>(&entity);
    return mesh != nullptr ? tRefCounterPtr<tCollisionShape>(new (std::nothrow) tMeshShape(*mesh))
                           : tRefCounterPtr<tCollisionShape>();
}
} // namespace Ekr
