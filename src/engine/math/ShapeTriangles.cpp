/*
 * Appends triangle lists for a cube and a sphere, both built around the origin from constant
 * corner tables and then moved by the caller's matrix. The sphere starts as an icosahedron whose
 * faces are split recursively into a temporary corner list, and the matrix is applied only after
 * that.
 */
#include "engine/math/ShapeTriangles.hpp"

namespace Ekr::Math
{
void fBoxTriangles(const tMat3f& matrix, tGrowableArray<tTrianglef>& out)
{
    // The index bits give the signs: bit 0 set means x = -1, bit 1 y = -1, bit 2 z = -1. Corner 6
    // is thus (1, -1, -1).
    const tVec3f corners[8] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                               {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    // Faces z = -1, x = +1, z = +1, x = -1, y = +1, y = -1, two triangles each.
    const u8 triangles[12][3] = {{7, 5, 4}, {4, 6, 7}, {6, 4, 0}, {0, 2, 6}, {2, 0, 1}, {1, 3, 2},
                                 {3, 1, 5}, {5, 7, 3}, {0, 4, 5}, {5, 1, 0}, {6, 2, 3}, {3, 7, 6}};
    for (const auto& t : triangles)
    {
        out.fPushBack(tTrianglef(matrix.fXformPoint(corners[t[0]]), matrix.fXformPoint(corners[t[1]]),
                                 matrix.fXformPoint(corners[t[2]])));
    }
}

void fSubdivideSphereTriangle(const tVec3f& p, const tVec3f& q, const tVec3f& r, tGrowableArray<tVec3f>& out,
                              u32 depth)
{
    // Depth d yields 4^d triangles, so depth 0 passes the corners through unchanged.
    if (depth == 0)
    {
        out.fPushBack(p);
        out.fPushBack(q);
        out.fPushBack(r);
        return;
    }
    // Normalising makes halving the sum unnecessary. Opposite corners would add up to zero and
    // have no direction.
    const tVec3f pq = (p + q).fNormalize();
    const tVec3f qr = (q + r).fNormalize();
    const tVec3f rp = (r + p).fNormalize();
    // Three corner triangles and the middle one, all keeping the winding of p, q, r.
    fSubdivideSphereTriangle(p, pq, rp, out, depth - 1);
    fSubdivideSphereTriangle(q, qr, pq, out, depth - 1);
    fSubdivideSphereTriangle(r, rp, qr, out, depth - 1);
    fSubdivideSphereTriangle(pq, qr, rp, out, depth - 1);
}

void fSphereTriangles(const tMat3f& matrix, tGrowableArray<tTrianglef>& out)
{
    // a² + b² = 1, so the twelve vertices already lie on the unit sphere.
    constexpr f32 a = 0.5257311f;
    constexpr f32 b = 0.8506508f;
    const tVec3f vertices[12] = {{-a, 0, b}, {a, 0, b},   {-a, 0, -b}, {a, 0, -b}, {0, b, a},  {0, b, -a},
                                 {0, -b, a}, {0, -b, -a}, {b, a, 0},   {-b, a, 0}, {b, -a, 0}, {-b, -a, 0}};
    const u8 faces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                             {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                             {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                             {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
    tGrowableArray<tVec3f> corners;
    for (const auto& f : faces)
    {
        // One split gives 20 * 4 = 80 triangles, or 240 corners.
        fSubdivideSphereTriangle(vertices[f[0]], vertices[f[1]], vertices[f[2]], corners, 1);
    }
    // Transformed last, because the split normalises about the origin and would undo any scale or
    // offset.
    for (u32 i = 0; i + 2 < corners.fCount(); i += 3)
    {
        out.fPushBack(tTrianglef(matrix.fXformPoint(corners[i]), matrix.fXformPoint(corners[i + 1]),
                                 matrix.fXformPoint(corners[i + 2])));
    }
}
} // namespace Ekr::Math
