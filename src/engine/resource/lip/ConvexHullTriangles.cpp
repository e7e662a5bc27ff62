/*
 * Appends one transformed triangle per valid face of a stored hull, keeping what the output array
 * already holds.
 */
#include "engine/resource/lip/ConvexHullTriangles.hpp"

namespace Ekr::Math
{
void fConvexHullTriangles(const lip::tConvexHull& hull, const tMat3f& matrix, tGrowableArray<tTrianglef>& out)
{
    const u32 count = hull.mVerts.fCount();
    for (const lip::tConvexHull::tFace& face : hull.mFaces)
    {
        // With 8 vertices the valid indexes are 0 to 7, so a face naming 8 is dropped.
        if (face.mA >= count || face.mB >= count || face.mC >= count)
        {
            continue;
        }
        out.fPushBack(tTrianglef(matrix.fXformPoint(hull.mVerts[face.mA]),
                                 matrix.fXformPoint(hull.mVerts[face.mB]),
                                 matrix.fXformPoint(hull.mVerts[face.mC])));
    }
}
} // namespace Ekr::Math
