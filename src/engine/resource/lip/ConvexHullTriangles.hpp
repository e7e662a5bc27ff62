#pragma once

// The world-space triangles of a stored convex hull, for the navigation-mesh build.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/resource/lip/tConvexHull.hpp"

namespace Ekr::Math
{
// One triangle per face of the hull, in face order, its corners carried by the matrix; a face
// naming a corner the hull does not have is skipped.
void fConvexHullTriangles(const lip::tConvexHull& hull, const tMat3f& matrix,
                          tGrowableArray<tTrianglef>& out);
} // namespace Ekr::Math
