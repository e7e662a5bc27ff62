#include "engine/scene/world/tEntityFootprintVolume.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
f32 fRowDot(const Math::tVec4f& row, const Math::tVec3f& v) noexcept
{
    return row.x * v.x + row.y * v.y + row.z * v.z;
}

// Square roots in double precision, as the clamp has always taken them.
f32 fSqrtDouble(f32 value) noexcept
{
    return static_cast<f32>(std::sqrt(static_cast<f64>(value)));
}
} // namespace

Math::tVec3f tEntityFootprintVolume::fClampPoint(const Math::tVec3f& point) const
{
    const Math::tVec3f center = mEntity->fGetPosition();
    const Math::tMat3f m = mEntity->fWorldToObject();

    // The point lifted to the entity's height, in object space.
    const Math::tVec3f lifted(point.x, center.y, point.z);
    const Math::tVec3f o(fRowDot(m.mRow0, lifted) + m.mRow0.w, fRowDot(m.mRow1, lifted) + m.mRow1.w,
                         fRowDot(m.mRow2, lifted) + m.mRow2.w);
    const f32 d = fSqrtDouble(o.x * o.x + o.z * o.z);
    if (d < 1.0f)
    {
        return point;
    }

    // The horizontal way to the entity, o + t·a for t in [0, 1], against the unit sphere.
    const Math::tVec3f way(center.x - point.x, 0.0f, center.z - point.z);
    const Math::tVec3f a(fRowDot(m.mRow0, way), fRowDot(m.mRow1, way), fRowDot(m.mRow2, way));
    const f32 qa = a.x * a.x + a.y * a.y + a.z * a.z;
    const f32 qb = 2.0f * (a.x * o.x + a.y * o.y + a.z * o.z);
    const f32 qk = o.x * o.x + o.y * o.y + o.z * o.z - 1.0f;
    const f32 disc = qb * qb - 4.0f * qa * qk;
    if (disc < 0.0f)
    {
        return center;
    }
    const f32 s = fSqrtDouble(disc);
    const f32 t0 = (-qb - s) / (2.0f * qa);
    const f32 t1 = (s - qb) / (2.0f * qa);
    if (t1 < 0.0f || t0 > 1.0f)
    {
        return center;
    }
    const f32 t = t0 < 0.0f ? t1 : t0;
    return Math::tVec3f(point.x + t * way.x, center.y, point.z + t * way.z);
}
} // namespace Ekr
