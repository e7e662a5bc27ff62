#pragma once

// A 2-D bounding-box tree over a triangle soup in the ground plane (x, z): chunks of at most a
// given number of triangles, so that the tile build rasterises only the triangles near a tile.

#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr::Pathfinding
{
class tNavMeshChunkyMesh
{
public:
    struct tNode
    {
        f32 mMin[2];
        f32 mMax[2];
        // A leaf: the first triangle of its run and the count. An inner node: -(nodes to skip
        // past its subtree) and 0.
        s32 mIndex;
        s32 mCount;
    };

    // `triangles` holds three vertex indices per triangle into `vertices` (x, y, z each).
    bool fBuild(const f32* vertices, const s32* triangles, s32 triangleCount, s32 trianglesPerChunk);
    // The leaves whose box overlaps the rectangle (inclusive), at most `max`; their count.
    s32 fChunksOverlappingRect(const f32* min, const f32* max, s32* out, s32 maxOut) const noexcept;

    const tNode& fNode(s32 index) const noexcept { return mNodes[static_cast<size_t>(index)]; }
    // The chunk's triangles, three vertex indices each.
    const s32* fTriangles(const tNode& leaf) const noexcept
    {
        return &mTriangles[static_cast<size_t>(leaf.mIndex) * 3];
    }
    s32 fMaxTrianglesPerChunk() const noexcept { return mMaxPerChunk; }

private:
    struct tItem
    {
        f32 mMin[2];
        f32 mMax[2];
        s32 mTriangle;
    };
    void fSubdivide(std::vector<tItem>& items, s32 begin, s32 end, s32 perChunk, s32& triangleCursor,
                    const s32* triangles);

    std::vector<tNode> mNodes;
    std::vector<s32> mTriangles;
    s32 mMaxPerChunk = 0;
};
} // namespace Ekr::Pathfinding
