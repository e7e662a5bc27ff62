/*
 * Answers segment, frustum and box queries over a triangle soup by walking a kd-tree, either one
 * read in place from stored records or one rebuilt from the triangles' boxes. Small overloads hide
 * the difference between the two node kinds, so one set of templates walks both. The walks take no
 * box from a node: each starts from the tree's bounds and cuts the box at every split on the way
 * down. A query needs a successful fUseStored or fBuild first, and each of these drops what was
 * held before. The soup and a stored tree are held by pointer, so their data must outlive their
 * use here.
 */
#include "engine/gfxscene/tPolySoupKdTree.hpp"

#include <cmath>
#include <vector>

namespace Ekr
{
namespace Gfx
{
namespace
{
// The walks below serve both node kinds: the stored records and the rebuilt tree's nodes.
const lip::tPolySoupKdNode* fChild(const lip::tPolySoupKdNode& node, int i) noexcept
{
    return node.mChildren[i].get();
}
const tKdNode* fChild(const tKdNode& node, int i) noexcept
{
    return node.mChildren[i].get();
}
u32 fItemCount(const lip::tPolySoupKdNode& node) noexcept
{
    return node.mItems.fCount();
}
u32 fItemCount(const tKdNode& node) noexcept
{
    return node.mItems.fCount();
}
u32 fItem(const lip::tPolySoupKdNode& node, u32 i) noexcept
{
    return node.mItems[i];
}
u32 fItem(const tKdNode& node, u32 i) noexcept
{
    return node.mItems[i];
}

// The box of child i: the parent's with its min (upper child) or max (lower child) moved to
// the split.
Math::tAabbf fChildBox(const Math::tAabbf& box, u32 axis, f32 split, int i) noexcept
{
    // With x from 0 to 10 and a split at 4 on axis 0, child 0 gets 4 to 10 and child 1 gets 0 to
    // 4. The plane itself belongs to both.
    Math::tAabbf child = box;
    // An axis above 2, such as the 4 of an unsplit node, would index past the vector, so it falls
    // back to 0.
    const int a = static_cast<int>(axis < 3 ? axis : 0);
    if (i == 0)
    {
        child.mMin[a] = split;
    }
    else
    {
        child.mMax[a] = split;
    }
    return child;
}

// Visits every child whose box the segment meets, in index order and not by distance, so a first
// hit does not end the walk. The nearest triangle wins through the comparison with hit.mT alone.
template <typename tNode>
void fRayCastNode(const tPolySoup& soup, const tNode& node, const Math::tAabbf& box,
                  const Math::tRayf& segment, tSegmentHit& hit)
{
    bool hasChildren = false;
    for (int i = 0; i < 2; ++i)
    {
        if (const tNode* child = fChild(node, i))
        {
            hasChildren = true;
            const Math::tAabbf childBox = fChildBox(box, node.mAxis, node.mSplitPosition, i);
            if (childBox.fTestRay(segment))
            {
                fRayCastNode(soup, *child, childBox, segment, hit);
            }
        }
    }
    // Only nodes without children have their items tested. A node with a child stops here even
    // when the segment missed both child boxes.
    if (hasChildren)
    {
        return;
    }
    for (u32 i = 0; i < fItemCount(node); ++i)
    {
        const u32 index = fItem(node, i);
        Math::tVec3f normal;
        f32 t;
        // t is unset until the test succeeds, so the comparison must stay to the right of the &&.
        // Being strict, it keeps the first of two equal hits, and a triangle listed in two leaves
        // does no harm.
        if (fSegmentHitsTriangle(soup.fTriangle(index), segment, normal, t) && t < hit.mT)
        {
            hit.mNormal = normal;
            hit.mT = t;
            hit.mTriangle = static_cast<s32>(index);
        }
    }
}

// Stops at the first proof either way: a box outside one plane drops its whole subtree, and a box
// inside all six answers true without reading the items below it. Only a crossing box leads
// further down.
template <typename tNode>
bool fFrustumNode(const tPolySoup& soup, const tNode& node, const Math::tAabbf& box,
                  const Math::tPlanef* planes)
{
    const s32 side = fClassifyBox(box, planes);
    if (side != 0)
    {
        return side > 0;
    }
    for (int i = 0; i < 2; ++i)
    {
        if (const tNode* child = fChild(node, i))
        {
            if (fFrustumNode(soup, *child, fChildBox(box, node.mAxis, node.mSplitPosition, i), planes))
            {
                return true;
            }
        }
    }
    for (u32 i = 0; i < fItemCount(node); ++i)
    {
        // A crossing box (0) counts as well as an inner one. The triangle's box is tested, not the
        // triangle, so the answer can be true for a triangle that itself misses the volume.
        if (fClassifyBox(Math::tAabbf(soup.fTriangle(fItem(node, i))), planes) >= 0)
        {
            return true;
        }
    }
    return false;
}

// Appends to `out` without clearing it, so results of several calls can be collected in one array.
// Unlike the ray walk, it also tests the items of nodes that have children.
template <typename tNode>
void fGatherNode(const tPolySoup& soup, const tNode& node, const Math::tAabbf& box, const Math::tAabbf& query,
                 tGrowableArray<Math::tTrianglef>& out)
{
    if (!box.fIntersects(query))
    {
        return;
    }
    for (int i = 0; i < 2; ++i)
    {
        if (const tNode* child = fChild(node, i))
        {
            fGatherNode(soup, *child, fChildBox(box, node.mAxis, node.mSplitPosition, i), query, out);
        }
    }
    for (u32 i = 0; i < fItemCount(node); ++i)
    {
        const Math::tTrianglef triangle = soup.fTriangle(fItem(node, i));
        // A node's box can be far larger than its triangles, so each triangle's own box is tested
        // too.
        if (Math::tAabbf(triangle).fIntersects(query))
        {
            out.fPushBack(triangle);
        }
    }
}
} // namespace

// An empty soup is valid, even with null pointers; a null list fails only when its count is not
// zero.
bool tPolySoup::fIsValid() const noexcept
{
    if ((mVertexCount != 0 && mVertices == nullptr) || (mTriangleCount != 0 && mTriangles == nullptr))
    {
        return false;
    }
    for (u32 i = 0; i < mTriangleCount; ++i)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            if (mTriangles[i].mIndices[k] >= mVertexCount)
            {
                return false;
            }
        }
    }
    return true;
}

// Checks no range: fIsValid vouches for the vertex indices, and fValidate for the triangle numbers
// in a stored tree.
Math::tTrianglef tPolySoup::fTriangle(u32 index) const noexcept
{
    const lip::tPolySoupTriangle& t = mTriangles[index];
    return Math::tTrianglef(mVertices[t.mIndices[0]], mVertices[t.mIndices[1]], mVertices[t.mIndices[2]]);
}

// Keeps u, v and the distance multiplied by the denominator, so that one division at the end is
// enough. Take A (0,0,0), B (0,0,1), C (1,0,0), an origin of (0.25,1,0.25) and an extent of
// (0,-2,0): n is (0,1,0), the denominator 2, u and v 0.5 each, sn 1 and t 0.5. The outputs are
// written only on a hit.
bool fSegmentHitsTriangle(const Math::tTrianglef& triangle, const Math::tRayf& segment,
                          Math::tVec3f& outNormal, f32& outT) noexcept
{
    const Math::tVec3f& d = segment.mExtent;
    const Math::tVec3f e1 = triangle.mB - triangle.mA;
    const Math::tVec3f e2 = triangle.mC - triangle.mA;
    const Math::tVec3f n = e1.fCross(e2);
    const f32 nd = n.fDot(d);
    // n is not normalised, so nd grows with the triangle's area and the segment's length; the
    // limit is not an angle. Past this line the denominator is above 1e-6, which the division
    // below relies on.
    if (nd >= -1e-6f)
    {
        return false; // parallel, degenerate or seen from behind
    }
    const f32 denominator = -nd;
    const Math::tVec3f s = segment.mOrigin - triangle.mA;
    const f32 u = d.fDot(e2.fCross(s));
    if (u < 0.f)
    {
        return false;
    }
    const f32 v = d.fDot(s.fCross(e1));
    // u + v against the denominator stands for the usual sum against 1. Points on an edge count as
    // inside, so a segment through a shared edge can hit both triangles.
    if (v < 0.f || u + v > denominator)
    {
        return false;
    }
    const f32 sn = s.fDot(n);
    // A negative value means the segment starts behind the plane; a start exactly on it is
    // accepted with t = 0.
    if (sn < 0.f)
    {
        return false;
    }
    const f32 t = sn / denominator;
    if (t > 1.f)
    {
        return false;
    }
    outNormal = n;
    outT = t;
    return true;
}

// Needs six planes whose normals point out of the volume. For each it tests the corner with the
// lowest value and the one with the highest. With the plane x - 5, a box from 6 to 8 gives 1 at
// its nearest corner and is outside; one from 3 to 8 gives -2 and 3 and is crossing.
s32 fClassifyBox(const Math::tAabbf& box, const Math::tPlanef* planes) noexcept
{
    bool inside = true;
    for (u32 i = 0; i < 6; ++i)
    {
        const Math::tPlanef& p = planes[i];
        const Math::tVec3f n(p.a, p.b, p.c);
        const Math::tVec3f nearest(n.x >= 0.f ? box.mMin.x : box.mMax.x, n.y >= 0.f ? box.mMin.y : box.mMax.y,
                                   n.z >= 0.f ? box.mMin.z : box.mMax.z);
        const Math::tVec3f farthest(n.x >= 0.f ? box.mMax.x : box.mMin.x,
                                    n.y >= 0.f ? box.mMax.y : box.mMin.y,
                                    n.z >= 0.f ? box.mMax.z : box.mMin.z);
        if (n.fDot(nearest) + p.d > 0.f)
        {
            return -1;
        }
        if (n.fDot(farthest) + p.d > 0.f)
        {
            // No early return here, since a later plane may still put the box outside.
            inside = false;
        }
    }
    return inside ? 1 : 0;
}

// Uses its own stack instead of recursion, so a very deep stored tree cannot exhaust the call
// stack. The depth limit also ends a walk through child pointers that form a loop, and it bounds
// the recursion of the later queries.
bool tPolySoupKdTree::fValidate(const lip::tPolySoupKdTree& stored, u32 triangleCount)
{
    struct tVisit
    {
        const lip::tPolySoupKdNode* mNode;
        u32 mDepth;
    };
    std::vector<tVisit> stack{{&stored.mFirstSplit, 0}};
    while (!stack.empty())
    {
        const tVisit visit = stack.back();
        stack.pop_back();
        const lip::tPolySoupKdNode& node = *visit.mNode;
        const bool hasChildren = node.mChildren[0] || node.mChildren[1];
        // The axis matters only where there are children to cut boxes for, so a leaf may carry any
        // value. The split must be finite in leaves too.
        if (visit.mDepth > cMaxDepth || (hasChildren && node.mAxis > 2) ||
            !std::isfinite(node.mSplitPosition))
        {
            return false;
        }
        for (const u32 item : node.mItems)
        {
            if (item >= triangleCount)
            {
                return false;
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            if (const lip::tPolySoupKdNode* child = node.mChildren[i].get())
            {
                stack.push_back({child, visit.mDepth + 1});
            }
        }
    }
    return true;
}

bool tPolySoupKdTree::fUseStored(const tPolySoup& soup, const lip::tPolySoupKdTree& stored)
{
    // Clearing comes before the checks, so a refused tree leaves nothing held, not even the
    // previous one.
    fClear();
    if (!soup.fIsValid() || !fValidate(stored, soup.mTriangleCount))
    {
        return false;
    }
    mSoup = soup;
    mStored = &stored;
    return true;
}

bool tPolySoupKdTree::fBuild(const tPolySoup& soup)
{
    fClear();
    if (!soup.fIsValid())
    {
        return false;
    }
    std::vector<Math::tAabbf> boxes;
    boxes.reserve(soup.mTriangleCount);
    for (u32 i = 0; i < soup.mTriangleCount; ++i)
    {
        // One box per triangle, in soup order, so that an item number in the built tree is also a
        // triangle index.
        boxes.push_back(Math::tAabbf(soup.fTriangle(i)));
    }
    mTree.fBuild(boxes.data(), soup.mTriangleCount);
    mSoup = soup;
    mBuilt = true;
    return true;
}

void tPolySoupKdTree::fClear() noexcept
{
    mTree.fClear();
    mSoup = tPolySoup();
    mStored = nullptr;
    mBuilt = false;
}

const Math::tAabbf& tPolySoupKdTree::fBounds() const noexcept
{
    // With nothing held this falls to the empty built tree, so mStored is never followed while
    // null.
    return mBuilt || mStored == nullptr ? mTree.fBounds() : mStored->mBounds;
}

bool tPolySoupKdTree::fRayCast(const Math::tRayf& segment, tSegmentHit& hit) const
{
    if (!fIsReady() || !fBounds().fTestRay(segment))
    {
        // Returns the caller's own state, not false: a hit already found elsewhere still counts
        // when this tree has nothing to add.
        return hit.fIsHit();
    }
    // The search starts from a fresh hit and is compared with the caller's afterwards. If the
    // caller brings t = 0.3 and the best here is 0.5, `hit` stays as it was and the result is
    // still true. One hit can thus be passed through several trees, but mTriangle then counts in
    // the soup of the tree that set it.
    tSegmentHit found;
    if (mBuilt)
    {
        fRayCastNode(mSoup, mTree.fRoot(), fBounds(), segment, found);
    }
    else
    {
        fRayCastNode(mSoup, mStored->mFirstSplit, fBounds(), segment, found);
    }
    if (found.fIsHit() && found.mT < hit.mT)
    {
        const f32 length = found.mNormal.fLength();
        // Only the winner is normalised. A long segment can hit a tiny triangle whose cross
        // product is still within 1e-6 of zero length, so the division needs this guard.
        found.mNormal = std::fabs(length) <= 1e-6f ? Math::tVec3f(0.f, 0.f, 0.f) : found.mNormal / length;
        hit = found;
    }
    return hit.fIsHit();
}

bool tPolySoupKdTree::fIntersectsFrustum(const Math::tPlanef* planes) const
{
    if (!fIsReady())
    {
        return false;
    }
    // The walk classifies the root's box first, so no separate test of the bounds is needed.
    return mBuilt ? fFrustumNode(mSoup, mTree.fRoot(), fBounds(), planes)
                  : fFrustumNode(mSoup, mStored->mFirstSplit, fBounds(), planes);
}

void tPolySoupKdTree::fGatherTriangles(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) const
{
    if (!fIsReady())
    {
        return;
    }
    if (mBuilt)
    {
        fGatherNode(mSoup, mTree.fRoot(), fBounds(), box, out);
    }
    else
    {
        fGatherNode(mSoup, mStored->mFirstSplit, fBounds(), box, out);
    }
}

void tPolySoupKdTree::fDebugRender(const Math::tMat3f& transform, tDebugDraw& geometry, s32 level) const
{
    if (!fIsReady())
    {
        return;
    }
    const Math::tVec4f red(1.f, 0.f, 0.f, 0.25f);
    if (mBuilt)
    {
        mTree.fDebugRender(transform, geometry, level);
        return;
    }
    // fChild is an overloaded name and cannot be passed on as it stands; the lambda picks the
    // overload for stored nodes.
    fDebugRenderKdNode(mStored->mFirstSplit, mStored->mBounds, transform, geometry, level, red,
                       [](const lip::tPolySoupKdNode& node, int i) { return fChild(node, i); });
}
} // namespace Gfx

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tPolySoupTriangle>::fDescriptor()
{
    using T = lip::tPolySoupTriangle;
    // An empty entry closes each list; here it stands alone, so the type has no bases.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mIndices, "tFixedArray<u32,3>"),
        EKR_RTTI_MEMBER(T, mUnused, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tPolySoupTriangle", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tPolySoupKdNode>::fDescriptor()
{
    using T = lip::tPolySoupKdNode;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mChildren, "tFixedArray<tLoadInPlacePtrWrapper<tKDNode>,2>"),
        EKR_RTTI_MEMBER(T, mAxis, "tAxis"),
        EKR_RTTI_MEMBER(T, mSplitPosition, "f32"),
        EKR_RTTI_MEMBER(T, mItems, "tDynamicArray<u32>"),
        {}};
    // The class goes by tKDNode here, not by its C++ name, and the type strings of mChildren and
    // mFirstSplit use the same spelling.
    return fBuildClassDescriptor<T>("tKDNode", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tPolySoupKdTree>::fDescriptor()
{
    using T = lip::tPolySoupKdTree;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"), EKR_RTTI_MEMBER(T, mFirstSplit, "tKDNode"), {}};
    return fBuildClassDescriptor<T>("tPolySoupKDTree", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}
} // namespace Rtti
} // namespace Ekr
