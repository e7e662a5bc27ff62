#pragma once

// What the shape entities share when they draw themselves: the three axes of the entity's
// matrix as red, green and blue lines.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::ShapeDebugDraw
{
void fAddAxes(const Math::tMat3f& matrix, f32 scale);
} // namespace Ekr::ShapeDebugDraw
