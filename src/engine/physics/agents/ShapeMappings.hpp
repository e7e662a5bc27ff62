#pragma once

// The support mapping of each convex shape kind, as the collision agents make and rebuild them:
// a box an oriented box, a sphere a point with its radius as margin, a capsule a segment, a
// cylinder a cylinder, a convex hull its corners under its local matrix. Height fields, meshes
// and rays have none.

#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr::ShapeMappings
{
// Whether the kind has a support mapping.
bool fIsConvex(u8 kind) noexcept;
// The shape's mapping, or an empty handle (a kind without one, a hull without corners, or a
// pool out of memory).
tSupportMappingPtr fCreate(const tCollisionShape& shape) noexcept;
// Takes the shape's current geometry into its mapping, keeping the mapping's placement.
void fRebuild(tSupportMapping& mapping, const tCollisionShape& shape) noexcept;
} // namespace Ekr::ShapeMappings
