#pragma once

// World-space triangle lists of the unit shapes (a cube and a sphere), carried by the matrix of
// the entity that owns them: the navigation-mesh build marks the areas they cover. Every routine
// appends to the caller's array and never clears it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tTriangle.hpp"

namespace Ekr::Math
{
// The 12 triangles of the cube with corners (±1, ±1, ±1), two per face, wound counter-clockwise
// seen from outside.
void fBoxTriangles(const tMat3f& matrix, tGrowableArray<tTrianglef>& out);
// The 80 triangles of the unit icosahedron subdivided once.
void fSphereTriangles(const tMat3f& matrix, tGrowableArray<tTrianglef>& out);
// Appends the corners of the triangles that the sphere triangle p, q, r splits into, `depth`
// times over, with the new corners pushed onto the unit sphere (three corners per triangle).
void fSubdivideSphereTriangle(const tVec3f& p, const tVec3f& q, const tVec3f& r, tGrowableArray<tVec3f>& out,
                              u32 depth);
} // namespace Ekr::Math
