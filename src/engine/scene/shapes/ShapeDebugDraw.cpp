#include "engine/scene/shapes/ShapeDebugDraw.hpp"

#include "engine/scene/render/tDebugGeometry.hpp"

namespace Ekr::ShapeDebugDraw
{
void fAddAxes(const Math::tMat3f& matrix, f32 scale)
{
    if (tDebugGeometry* geometry = tDebugGeometry::fInstance())
    {
        geometry->fAddAxes(matrix, scale, 1.f);
    }
}
} // namespace Ekr::ShapeDebugDraw
