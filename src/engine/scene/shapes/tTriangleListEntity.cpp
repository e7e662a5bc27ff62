/*
 * Answers triangle queries by transforming the stored list to world space; the box query first
 * skips triangles whose object-space boxes miss the queried box. mBoxes runs parallel to
 * mTriangles, one box per index, and is filled once in the constructor.
 */
#include "engine/scene/shapes/tTriangleListEntity.hpp"

#include <utility>

namespace Ekr
{
namespace
{
Math::tAabbf fBoxOf(const Math::tTrianglef& triangle)
{
    Math::tAabbf box;
    box.fInvalidate();
    box.fGrow(triangle.mA).fGrow(triangle.mB).fGrow(triangle.mC);
    return box;
}

Math::tAabbf fBoxOf(const tGrowableArray<Math::tTrianglef>& triangles)
{
    Math::tAabbf box;
    box.fInvalidate();
    for (const Math::tTrianglef& triangle : triangles)
    {
        box.fGrow(fBoxOf(triangle));
    }
    // An empty list gets a zero box at the origin instead of the invalidated one.
    return triangles.fCount() != 0 ? box : Math::tAabbf(Math::tVec3f(0.f), Math::tVec3f(0.f));
}
} // namespace

const tLogicClassToken tTriangleListEntity::cClassToken{"tTriangleListEntity"};

tTriangleListEntity::tTriangleListEntity(tGrowableArray<Math::tTrianglef> triangles)
    : tSpatialEntity(fBoxOf(triangles), 0xFFFF), mTriangles(std::move(triangles))
{
    // The base has read the parameter before it is moved from, since bases are initialised first;
    // from here on the triangles are in mTriangles.
    for (const Math::tTrianglef& triangle : mTriangles)
    {
        mBoxes.fPushBack(fBoxOf(triangle));
    }
}

tLogic* tTriangleListEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

void tTriangleListEntity::fCollectTriangles(tGrowableArray<Math::tTrianglef>& out)
{
    const Math::tMat3f& w = fGetMatrix();
    for (const Math::tTrianglef& t : mTriangles)
    {
        out.fPushBack(Math::tTrianglef(w.fXformPoint(t.mA), w.fXformPoint(t.mB), w.fXformPoint(t.mC)));
    }
}

void tTriangleListEntity::fCollectTrianglesInBox(const Math::tAabbf& box,
                                                 tGrowableArray<Math::tTrianglef>& out)
{
    fTrianglesInBox(box, out);
}

void tTriangleListEntity::fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out)
{
    // Testing in object space costs one box transform instead of one per triangle. Boxes are
    // compared, not surfaces, so a triangle that merely comes near can be returned.
    const Math::tAabbf local = box.fTransform(fWorldToObject());
    const Math::tMat3f& w = fGetMatrix();
    for (u32 i = 0; i < mTriangles.fCount(); ++i)
    {
        if (mBoxes[i].fIntersects(local))
        {
            const Math::tTrianglef& t = mTriangles[i];
            out.fPushBack(Math::tTrianglef(w.fXformPoint(t.mA), w.fXformPoint(t.mB), w.fXformPoint(t.mC)));
        }
    }
}
} // namespace Ekr
