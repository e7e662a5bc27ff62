/*
 * Forwards the axes to the debug drawer, and draws nothing while no drawer instance exists.
 */
#include "engine/scene/shapes/ShapeDebugDraw.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr::ShapeDebugDraw
{
void fAddAxes(const Math::tMat3f& matrix, f32 scale)
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        geometry->fAddAxes(matrix, scale, 1.f);
    }
}
} // namespace Ekr::ShapeDebugDraw
