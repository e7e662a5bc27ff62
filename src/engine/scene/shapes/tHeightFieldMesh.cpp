/*
 * Turns a grid of heights into a triangle list for the base class and makes the collision shape
 * over the result. The triangles are built once, in the constructor's initializer, so the heights
 * are not kept here.
 */
#include "engine/scene/shapes/tHeightFieldMesh.hpp"

#include "engine/physics/shapes/tTriangleSourceShape.hpp"

namespace Ekr
{
namespace
{
tGrowableArray<Math::tTrianglef> fGrid(u32 columns, u32 rows, f32 cellSize, const std::vector<f32>& heights)
{
    const auto fCorner = [&](u32 x, u32 z)
    {
        // A row holds columns + 1 heights, one more than its cells: with 8 columns, corner (2, 3)
        // is at 3 * 9 + 2 = 29. The product is taken in 64 bits so that a large grid does not
        // wrap.
        const u64 index = static_cast<u64>(z) * (columns + 1) + x;
        const f32 height = index < heights.size() ? heights[index] : 0.f;
        return Math::tVec3f(static_cast<f32>(x) * cellSize, height, static_cast<f32>(z) * cellSize);
    };
    tGrowableArray<Math::tTrianglef> triangles;
    for (u32 z = 0; z < rows; ++z)
    {
        for (u32 x = 0; x < columns; ++x)
        {
            // Wound so that a flat cell faces up.
            triangles.fPushBack(Math::tTrianglef(fCorner(x, z), fCorner(x, z + 1), fCorner(x + 1, z + 1)));
            triangles.fPushBack(Math::tTrianglef(fCorner(x, z), fCorner(x + 1, z + 1), fCorner(x + 1, z)));
        }
    }
    return triangles;
}
} // namespace

const tLogicClassToken tHeightFieldMesh::cClassToken{"tHeightFieldMesh"};

tHeightFieldMesh::tHeightFieldMesh(u32 columns, u32 rows, f32 cellSize, const std::vector<f32>& heights)
    : tTriangleListEntity(fGrid(columns, rows, cellSize, heights))
{
}

tLogic* tHeightFieldMesh::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tTriangleListEntity::fQueryDerived(token);
}

tRefCounterPtr<tCollisionShape> tHeightFieldMesh::fMakeCollisionShape(tEntity& entity)
{
    tHeightFieldMesh* field = fLogicCast<tHeightFieldMesh>(&entity);
    // A failed allocation gives a null pointer too, not an exception.
    return field != nullptr ? tRefCounterPtr<tCollisionShape>(new (std::nothrow) tHeightFieldShape(*field))
                            : tRefCounterPtr<tCollisionShape>();
}
} // namespace Ekr
