#pragma once

// Geometry queries of convex hulls.

#include "engine/math/tVector.hpp"

namespace Ekr
{
// Where the line through `point` along `direction` meets the plane through `planePoint` that
// contains the two edge directions. False, leaving the output untouched, when the line is within
// 1e-5 of parallel to the plane (|direction · (edge1 × edge2)| < 1e-5).
bool fLinePlaneIntersection(const Math::tVec3f& point, const Math::tVec3f& direction,
                            const Math::tVec3f& planePoint, const Math::tVec3f& edge1,
                            const Math::tVec3f& edge2, Math::tVec3f& outPoint) noexcept;
} // namespace Ekr
