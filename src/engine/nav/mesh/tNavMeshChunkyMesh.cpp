/*
 * Sorts triangles into a bounding-box tree over x and z, and answers rectangle queries by walking
 * that tree without recursion. A build takes one box per triangle, halves the set until each part
 * fits a chunk, and copies each leaf's triangles into one contiguous run. Nodes are stored depth
 * first, parent before children, so a query either steps to the next node or jumps over a whole
 * subtree. The copied triangles still index the caller's vertex array, which the tree does not
 * keep.
 */
#include "engine/nav/mesh/tNavMeshChunkyMesh.hpp"

#include <algorithm>

namespace Ekr::Pathfinding
{
bool tNavMeshChunkyMesh::fBuild(const f32* vertices, const s32* triangles, s32 triangleCount, s32 perChunk)
{
    // Clearing comes before the argument check, so a refused build leaves an empty tree in which
    // every query finds nothing.
    mNodes.clear();
    mTriangles.clear();
    mMaxPerChunk = 0;
    if (triangleCount <= 0 || perChunk <= 0)
    {
        return false;
    }
    std::vector<tItem> items(static_cast<size_t>(triangleCount));
    for (s32 i = 0; i < triangleCount; ++i)
    {
        tItem& item = items[static_cast<size_t>(i)];
        item.mTriangle = i;
        const f32* v = &vertices[triangles[i * 3] * 3];
        item.mMin[0] = item.mMax[0] = v[0];
        // Slot 1 holds z, the third coordinate of a vertex; height plays no part in the tree.
        item.mMin[1] = item.mMax[1] = v[2];
        for (s32 j = 1; j < 3; ++j)
        {
            v = &vertices[triangles[i * 3 + j] * 3];
            item.mMin[0] = std::min(item.mMin[0], v[0]);
            item.mMax[0] = std::max(item.mMax[0], v[0]);
            item.mMin[1] = std::min(item.mMin[1], v[2]);
            item.mMax[1] = std::max(item.mMax[1], v[2]);
        }
    }
    mTriangles.resize(static_cast<size_t>(triangleCount) * 3);
    s32 cursor = 0;
    fSubdivide(items, 0, triangleCount, perChunk, cursor, triangles);
    return true;
}

void tNavMeshChunkyMesh::fSubdivide(std::vector<tItem>& items, s32 begin, s32 end, s32 perChunk, s32& cursor,
                                    const s32* triangles)
{
    const s32 count = end - begin;
    const s32 nodeIndex = static_cast<s32>(mNodes.size());
    // The slot is reserved before the children are added, which keeps the parent ahead of them.
    // The node itself is filled in a local and stored by index, because the recursion grows mNodes
    // and may move its elements.
    mNodes.push_back({});
    tNode node{};
    node.mMin[0] = items[static_cast<size_t>(begin)].mMin[0];
    node.mMin[1] = items[static_cast<size_t>(begin)].mMin[1];
    node.mMax[0] = items[static_cast<size_t>(begin)].mMax[0];
    node.mMax[1] = items[static_cast<size_t>(begin)].mMax[1];
    for (s32 i = begin + 1; i < end; ++i)
    {
        const tItem& item = items[static_cast<size_t>(i)];
        node.mMin[0] = std::min(node.mMin[0], item.mMin[0]);
        node.mMin[1] = std::min(node.mMin[1], item.mMin[1]);
        node.mMax[0] = std::max(node.mMax[0], item.mMax[0]);
        node.mMax[1] = std::max(node.mMax[1], item.mMax[1]);
    }
    if (count <= perChunk)
    {
        node.mIndex = cursor;
        node.mCount = count;
        for (s32 i = begin; i < end; ++i)
        {
            const s32 t = items[static_cast<size_t>(i)].mTriangle;
            std::copy(triangles + t * 3, triangles + t * 3 + 3, &mTriangles[static_cast<size_t>(cursor) * 3]);
            ++cursor;
        }
        mMaxPerChunk = std::max(mMaxPerChunk, count);
        mNodes[static_cast<size_t>(nodeIndex)] = node;
        return;
    }
    // Split at the median along the longer side of the box.
    const s32 axis = (node.mMax[1] - node.mMin[1]) > (node.mMax[0] - node.mMin[0]) ? 1 : 0;
    // Here count exceeds perChunk, so it is at least 2 and neither half is empty: 5 triangles
    // split into 2 and 3. Splitting by count also ends the recursion when all boxes are identical.
    const s32 middle = begin + count / 2;
    std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                     [axis](const tItem& a, const tItem& b) { return a.mMin[axis] < b.mMin[axis]; });
    fSubdivide(items, begin, middle, perChunk, cursor, triangles);
    fSubdivide(items, middle, end, perChunk, cursor, triangles);
    // Both subtrees are complete here, so the size difference counts this node and all its
    // descendants. With 600 triangles and 256 per chunk there are four leaves of 150 and seven
    // nodes: the root gets -7 and its first child -3.
    node.mIndex = -(static_cast<s32>(mNodes.size()) - nodeIndex);
    node.mCount = 0;
    mNodes[static_cast<size_t>(nodeIndex)] = node;
}

s32 tNavMeshChunkyMesh::fChunksOverlappingRect(const f32* min, const f32* max, s32* out,
                                               s32 maxOut) const noexcept
{
    s32 found = 0;
    s32 i = 0;
    const s32 count = static_cast<s32>(mNodes.size());
    while (i < count)
    {
        const tNode& node = mNodes[static_cast<size_t>(i)];
        const bool overlap = !(min[0] > node.mMax[0] || max[0] < node.mMin[0] || min[1] > node.mMax[1] ||
                               max[1] < node.mMin[1]);
        const bool leaf = node.mIndex >= 0;
        // Once the output is full the walk goes on but drops further leaves, so a result equal to
        // maxOut may be incomplete.
        if (leaf && overlap && found < maxOut)
        {
            out[found++] = i;
        }
        // A missed inner node adds its negated index and lands just past its subtree. A leaf moves
        // on by one either way, as its index is a position in the triangle run.
        i += (overlap || leaf) ? 1 : -node.mIndex;
    }
    return found;
}
} // namespace Ekr::Pathfinding
