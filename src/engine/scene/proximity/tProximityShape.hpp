#pragma once

// One query shape of a proximity, kept in the owner's space and carried to world space at every
// refresh. A box stays aligned with the world and keeps its size whatever the owner's rotation
// and scale; an oriented box follows both; a sphere follows the position only.

#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tSphere.hpp"

namespace Ekr
{
class tEntity;
class tProximity;
class tSceneGraph;

struct tProximityShape
{
    enum : u32
    {
        cProximityShapeAabb = 0,
        cProximityShapeObb = 1,
        cProximityShapeSphere = 2,
        cProximityShapeNone = 3,
    };

    u32 mKind = cProximityShapeNone;
    Math::tObbf mBox{Math::tVec3f(0, 0, 0), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis, Math::tVec3f::cZAxis,
                     Math::tVec3f(0, 0, 0)};

    static tProximityShape fFromAabb(const Math::tAabbf& box) noexcept;
    static tProximityShape fFromObb(const Math::tObbf& obb) noexcept;
    static tProximityShape fFromSphere(const Math::tSpheref& sphere) noexcept;

    Math::tAabbf fWorldAabb(const Math::tMat3f& transform) const noexcept;
    Math::tObbf fWorldObb(const Math::tMat3f& transform) const noexcept;
    Math::tSpheref fWorldSphere(const Math::tMat3f& transform) const noexcept;
    // Shapes this small are kept but never searched.
    bool fIsTooSmallToSearch() const noexcept;
    // The oriented box carried by a transform (axes times extents by its rotation and scale); an
    // axis that shrinks to nothing stays unnormalised.
    static Math::tObbf fTransformObb(const Math::tObbf& obb, const Math::tMat3f& transform) noexcept;

    // One search of the proximity with the world form of the shape (nothing for a shape too
    // small), then the debug drawing when `Debug_Proximity_Render` is on.
    void fQuery(const tSceneGraph& sceneGraph, const tEntity* owner, const Math::tMat3f& transform,
                tProximity& proximity) const;
    // Draws the world form in the proximity's debug colour, whatever its size.
    void fDebugRender(const tSceneGraph& sceneGraph, const Math::tMat3f& transform,
                      const tProximity& proximity) const;
};
} // namespace Ekr
