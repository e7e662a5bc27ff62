#pragma once

// The solid shapes of the debug geometry: small renderables that draw a shared unit mesh (box,
// sphere, cylinder) placed and scaled by their object-to-world matrix and tinted with their
// colour; a capsule builds a mesh of its own. Each keeps the world box it is culled by.

#include "engine/gfxscene/DebugPrimitives.hpp"
#include "engine/math/tCapsule.hpp"
#include "engine/math/tCylinder.hpp"
#include "engine/math/tObb.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr::Gfx
{
class tDebugShapeRenderable : public tRenderableEntity
{
public:
    static const tLogicClassToken cClassToken;

    tDebugShapeRenderable(tRenderBatch* batch, const Math::tMat3f& objectToWorld,
                          const Math::tAabbf& worldBox, const Math::tVec4f& colour);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    const Math::tAabbf& fCullBox() const noexcept { return mCullBox; }

private:
    Math::tAabbf mCullBox;
};

class tDebugBoxRenderable : public tDebugShapeRenderable
{
public:
    static const tLogicClassToken cClassToken;

    // The unit box moved to the centre and scaled by the half extents.
    tDebugBoxRenderable(tRenderBatch* batch, const Math::tAabbf& box, const Math::tVec4f& colour);
    // The axes normalised and scaled by the half extents.
    tDebugBoxRenderable(tRenderBatch* batch, const Math::tObbf& box, const Math::tVec4f& colour);
    tLogic* fQueryDerived(const tLogicClassToken& token) override;
};

class tDebugSphereRenderable : public tDebugShapeRenderable
{
public:
    static const tLogicClassToken cClassToken;

    // The orientation scaled by the radius, placed at the orientation applied to the centre.
    tDebugSphereRenderable(tRenderBatch* batch, const Math::tSpheref& sphere, const Math::tMat3f& orientation,
                           const Math::tVec4f& colour);
    tLogic* fQueryDerived(const tLogicClassToken& token) override;
};

class tDebugCapsuleRenderable : public tDebugShapeRenderable
{
public:
    static const tLogicClassToken cClassToken;

    // Builds its own mesh for the capsule's radius and half-length on the given set-up.
    tDebugCapsuleRenderable(const tDeviceGeometry& setup, const tRenderState* state,
                            const Math::tCapsulef& capsule, const Math::tVec4f& colour);
    tLogic* fQueryDerived(const tLogicClassToken& token) override;

private:
    tDebugCapsule mMesh;
};

class tDebugCylinderRenderable : public tDebugShapeRenderable
{
public:
    static const tLogicClassToken cClassToken;

    // The unit cylinder's y axis turned onto the cylinder's, x and z scaled by the radius and y
    // by the half-height.
    tDebugCylinderRenderable(tRenderBatch* batch, const Math::tCylinderf& cylinder,
                             const Math::tVec4f& colour);
    tLogic* fQueryDerived(const tLogicClassToken& token) override;
};
} // namespace Ekr::Gfx
