#pragma once

// A height field of the level's ground, as the physics sees it: a grid of heights over the x-z
// plane of its own space, two triangles per cell, and the height-field collision shape made
// over it.

#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/scene/shapes/tTriangleListEntity.hpp"

#include <vector>

namespace Ekr
{
class tHeightFieldMesh : public tTriangleListEntity
{
public:
    static const tLogicClassToken cClassToken;

    // (columns + 1) x (rows + 1) heights, row by row from z = 0, each row from x = 0, the cells
    // `cellSize` apart. Missing heights count as 0.
    tHeightFieldMesh(u32 columns, u32 rows, f32 cellSize, const std::vector<f32>& heights);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // The height-field shape over the entity; null for an entity that is not a height field.
    static tRefCounterPtr<tCollisionShape> fMakeCollisionShape(tEntity& entity);
};
} // namespace Ekr
