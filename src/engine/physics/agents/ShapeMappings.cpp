/*
 * Makes the support mapping that stands for a collision shape and later refreshes it when the
 * shape's geometry has changed. Each function switches on the kind the shape reports, and the
 * three switches have to agree: a kind that fIsConvex accepts needs a case in fCreate, and a case
 * in fRebuild that expects the same mapping type.
 */
#include "engine/physics/agents/ShapeMappings.hpp"

#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/shapes/tCylinderShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/physics/support/tCylinderSupportMapping.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointCapsuleSupportMapping.hpp"
#include "engine/physics/support/tPointCloudSupportMapping.hpp"
#include "engine/physics/support/tPointSupportMapping.hpp"

namespace Ekr::ShapeMappings
{
// True speaks of the kind alone: fCreate can still return an empty handle for a shape of such a
// kind, so a caller has to test the handle as well.
bool fIsConvex(u8 kind) noexcept
{
    switch (kind)
    {
        case tCollisionShape::cShapeBox:
        case tCollisionShape::cShapeSphere:
        case tCollisionShape::cShapeCapsule:
        case tCollisionShape::cShapeCylinder:
        case tCollisionShape::cShapeConvexHull:
            return true;
        default:
            return false;
    }
}

// The reported kind alone justifies each static_cast, so a shape must report the kind of its real
// class. The raw pointer goes into the returned handle before the temporary that fCreate of the
// mapping gave back is destroyed at the end of the return statement.
tSupportMappingPtr fCreate(const tCollisionShape& shape) noexcept
{
    switch (shape.fKind())
    {
        case tCollisionShape::cShapeBox:
            return tObbSupportMapping::fCreate(static_cast<const tBoxShape&>(shape).fBox(), shape.fMargin())
                .fGetRawPtr();
        case tCollisionShape::cShapeSphere:
            return tPointSupportMapping::fCreate(static_cast<const tSphereShape&>(shape).fCenter(),
                                                 shape.fMargin())
                .fGetRawPtr();
        // No margin is passed here, unlike for the other four kinds: the capsule itself is the
        // whole input.
        case tCollisionShape::cShapeCapsule:
            return tPointCapsuleSupportMapping::fCreate(static_cast<const tCapsuleShape&>(shape).fCapsule())
                .fGetRawPtr();
        case tCollisionShape::cShapeCylinder:
            return tCylinderSupportMapping::fCreate(static_cast<const tCylinderShape&>(shape).fCylinder(),
                                                    shape.fMargin())
                .fGetRawPtr();
        case tCollisionShape::cShapeConvexHull:
        {
            const tConvexHullShape& hull = static_cast<const tConvexHullShape&>(shape);
            return tPointCloudSupportMapping::fCreate(hull.fVertices(), hull.fLocalMatrix(), shape.fMargin())
                .fGetRawPtr();
        }
        default:
            return tSupportMappingPtr();
    }
}

// Expects the mapping that fCreate made for a shape of this kind. Where the cast yields null, or
// the kind has no mapping, the call changes nothing and reports nothing.
void fRebuild(tSupportMapping& mapping, const tCollisionShape& shape) noexcept
{
    switch (shape.fKind())
    {
        case tCollisionShape::cShapeBox:
            if (auto* box = fMappingCast<tObbSupportMapping>(&mapping))
            {
                box->fRebuild(static_cast<const tBoxShape&>(shape).fBox());
            }
            break;
        // The sphere's radius is held as the margin, so it is handed over with the centre; the
        // centre alone would not carry a new size.
        case tCollisionShape::cShapeSphere:
            if (auto* point = fMappingCast<tPointSupportMapping>(&mapping))
            {
                point->fSet(static_cast<const tSphereShape&>(shape).fCenter(), shape.fMargin());
            }
            break;
        case tCollisionShape::cShapeCapsule:
            if (auto* capsule = fMappingCast<tPointCapsuleSupportMapping>(&mapping))
            {
                capsule->fRebuild(static_cast<const tCapsuleShape&>(shape).fCapsule());
            }
            break;
        case tCollisionShape::cShapeCylinder:
            if (auto* cylinder = fMappingCast<tCylinderSupportMapping>(&mapping))
            {
                cylinder->fRebuild(static_cast<const tCylinderShape&>(shape).fCylinder());
            }
            break;
        case tCollisionShape::cShapeConvexHull:
            if (auto* cloud = fMappingCast<tPointCloudSupportMapping>(&mapping))
            {
                const tConvexHullShape& hull = static_cast<const tConvexHullShape&>(shape);
                cloud->fRebuild(hull.fVertices(), hull.fLocalMatrix());
            }
            break;
        default:
            break;
    }
}
} // namespace Ekr::ShapeMappings
