#pragma once

// A mesh of the level's static geometry, as the physics sees it: its triangles, and the mesh
// collision shape made over it. Its state mask says which role it plays in a breakable object;
// a hidden mesh (flag 0x10) stays out of the spatial sets.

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

    enum : u32
    {
        cFlagHidden = 0x10,
    };

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Sets or clears flags, then files the entity into the spatial sets or takes it out of them
    // as the hidden flag says.
    void fSetFlags(u32 flags, bool set);
    u32 fFlags() const noexcept { return mFlags; }
    bool fIsHidden() const noexcept { return (mFlags & cFlagHidden) != 0; }

    // The mesh shape over the entity; null for an entity that is not a mesh entity.
    static tRefCounterPtr<tCollisionShape> fMakeCollisionShape(tEntity& entity);

private:
    u32 mFlags = 0;
};
} // namespace Ekr
