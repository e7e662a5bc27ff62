#pragma once

// Stored spatial trees: the empty octree and quadtree bases, and the octree cell over a
// triangle soup (the triangle indices of the cell and its eight children). The empty bases
// take no room in a derived cell.

#include "engine/base/core/Types.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <cstddef>

namespace Ekr::lip
{
struct tOctree
{
};

struct tQuadtree
{
};

struct tPolySoupOctree
{
    static constexpr u32 cCellCount = 8;
    Array<u32> mTriIndices;
    Ptr<tPolySoupOctree> mChildren[cCellCount];
};

static_assert(sizeof(tOctree) == 1 && sizeof(tQuadtree) == 1);
static_assert(sizeof(tPolySoupOctree) == 40 && alignof(tPolySoupOctree) == 4);
static_assert(offsetof(tPolySoupOctree, mTriIndices) == 0 && offsetof(tPolySoupOctree, mChildren) == 8);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tOctree)
EKR_RTTI_DECLARE(Ekr::lip::tQuadtree)
EKR_RTTI_DECLARE(Ekr::lip::tPolySoupOctree)
