#include "engine/scene/shapes/ShapeDebugDraw.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr::ShapeDebugDraw
{
void fAddAxes(const Math::tMat3f& matrix, f32 scale)
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    static const Math::tVec4f cColours[3] = {
        {1.f, 0.f, 0.f, 1.f}, {0.f, 1.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 1.f}};
    const Math::tVec3f origin = matrix.fTranslation();
    for (int i = 0; i < 3; ++i)
    {
        geometry->fAddLine(origin, origin + matrix.fColumn(i) * scale, cColours[i]);
    }
}
} // namespace Ekr::ShapeDebugDraw
