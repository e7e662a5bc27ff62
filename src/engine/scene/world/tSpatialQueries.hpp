#pragma once

// Overlap and ray searches over the trees of a scene graph's spatial sets. A search walks one
// tree depth first and hands every spatial object whose box passes the shape's coarse test to a
// visitor; a node that misses prunes its subtree, except the root, whose own objects (those
// lying outside its box) are always tested. Searches change nothing and take no lock, so any
// number may run on worker threads while no tree is being changed.

#include "engine/math/tAabb.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tRayBoxTest.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/spatial/tSpatialObject.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
// Closed boxes: touching counts.
inline bool fOverlaps(const Math::tAabbf& a, const Math::tAabbf& query) noexcept
{
    return a.fIntersects(query);
}

// The sphere stands for its bounding cube.
inline bool fOverlaps(const Math::tAabbf& a, const Math::tSpheref& sphere) noexcept
{
    return a.fIntersects(Math::tAabbf(sphere.fMinCorner(), sphere.fMaxCorner()));
}

// Bounding spheres first, then the fifteen separating axes (world axes, the box's axes, their
// cross products; a cross product of near-parallel axes is replaced by the y axis).
bool fOverlaps(const Math::tAabbf& a, const Math::tObbf& obb) noexcept;

namespace SpatialSearch
{
template <class tShape, class tVisitor>
void fSearch(const tDynamicQuadtreeNode& node, s32 depth, const tShape& shape, tVisitor&& visitor)
{
    const bool hit = fOverlaps(node.mBox, shape);
    if (!hit && depth > 0)
    {
        return;
    }
    for (tSpatialObject* object : node.mObjects)
    {
        if (fOverlaps(object->mWorldBox, shape))
        {
            visitor(shape, *object);
        }
    }
    if (!hit)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fSearch(*child, depth + 1, shape, visitor);
        }
    }
}
} // namespace SpatialSearch

template <class tVisitor>
void fSearchAabb(const tDynamicQuadtreeNode& node, s32 depth, const Math::tAabbf& box, tVisitor&& visitor)
{
    SpatialSearch::fSearch(node, depth, box, visitor);
}
template <class tVisitor>
void fSearchObb(const tDynamicQuadtreeNode& node, s32 depth, const Math::tObbf& obb, tVisitor&& visitor)
{
    SpatialSearch::fSearch(node, depth, obb, visitor);
}
template <class tVisitor>
void fSearchSphere(const tDynamicQuadtreeNode& node, s32 depth, const Math::tSpheref& sphere,
                   tVisitor&& visitor)
{
    SpatialSearch::fSearch(node, depth, sphere, visitor);
}

// One set by index (nothing for an index at or beyond the last set), or every set in order.
template <class tShape, class tVisitor>
void fSearchSet(const tSceneGraph& sceneGraph, const tShape& shape, tVisitor&& visitor, u32 index)
{
    if (index < sceneGraph.fSpatialSetCount())
    {
        SpatialSearch::fSearch(sceneGraph.fSpatialSet(index).fRoot(), 0, shape, visitor);
    }
}
template <class tShape, class tVisitor>
void fSearchAllSets(const tSceneGraph& sceneGraph, const tShape& shape, tVisitor&& visitor)
{
    for (u32 i = 0; i < sceneGraph.fSpatialSetCount(); ++i)
    {
        SpatialSearch::fSearch(sceneGraph.fSpatialSet(i).fRoot(), 0, shape, visitor);
    }
}

// The ray walk: a node is visited when the segment starts or ends in its box or crosses it
// within [0, 1]; every object of a visited node goes to the visitor, which does its own box
// test: `visitor.fVisit(segment, test, object)` where the visitor takes the segment made ready
// for box tests, else `visitor.fVisit(segment, object)`. The root's objects are offered in any
// case.
template <class tVisitor>
void fRaySearch(const tDynamicQuadtreeNode& node, s32 depth, const Math::tRayf& segment,
                const Math::tRayBoxTestf& test, tVisitor& visitor)
{
    const bool hit = test.fTest(node.mBox);
    if (!hit && depth > 0)
    {
        return;
    }
    for (tSpatialObject* object : node.mObjects)
    {
        if constexpr (requires { visitor.fVisit(segment, test, *object); })
        {
            visitor.fVisit(segment, test, *object);
        }
        else
        {
            visitor.fVisit(segment, *object);
        }
    }
    if (!hit)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fRaySearch(*child, depth + 1, segment, test, visitor);
        }
    }
}
template <class tVisitor>
void fRaySearch(const tDynamicQuadtreeNode& node, s32 depth, const Math::tRayf& segment, tVisitor& visitor)
{
    fRaySearch(node, depth, segment, Math::tRayBoxTestf(segment), visitor);
}
template <class tVisitor>
void fRaySearchSet(const tSceneGraph& sceneGraph, const Math::tRayf& segment, tVisitor& visitor, u32 index)
{
    if (index < sceneGraph.fSpatialSetCount())
    {
        fRaySearch(sceneGraph.fSpatialSet(index).fRoot(), 0, segment, visitor);
    }
}

// Hands the triangles inside an oriented box to a list: every object the search passes whose
// flags share a bit with the mask appends its own (objects outside the mask are still tested by
// the search, just not asked).
struct tObbQueryVisitor
{
    tGrowableArray<Math::tTrianglef>* mTriangles = nullptr;
    u32 mMask = 0;

    void operator()(const Math::tObbf& box, tSpatialObject& object) const
    {
        if ((object.mFlags & mMask) != 0 && object.mOwner != nullptr)
        {
            object.mOwner->fCollectTrianglesInObb(box, *mTriangles);
        }
    }
};

namespace Gfx
{
// The oriented-box search over the two sets that hold the scene's renderable geometry (the
// first, then the second when it is another set).
template <class tVisitor>
void fQueryRenderablesInObb(const tSceneGraph& sceneGraph, const Math::tObbf& box, tVisitor&& visitor)
{
    for (u32 which = 0; which < 2; ++which)
    {
        const s32 index = tSceneGraph::fRenderedSet(which);
        if (index < 0 || (which == 1 && index == tSceneGraph::fRenderedSet(0)))
        {
            continue;
        }
        fSearchSet(sceneGraph, box, visitor, static_cast<u32>(index));
    }
}
} // namespace Gfx
} // namespace Ekr
