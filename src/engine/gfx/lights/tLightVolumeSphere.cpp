/*
 * Generates a sphere ring by ring from the +Y pole down and copies it into device slices. It is
 * built in temporary arrays first because the allocation needs the final counts; if that fails,
 * nothing is copied.
 */
#include "engine/gfx/lights/tLightVolumeSphere.hpp"

#include <cmath>

namespace Ekr::Gfx
{
void fBuildSphereMesh(tGrowableArray<Math::tVec3f>& positions, tGrowableArray<u16>& indices, f32 radius,
                      f32 halfLength)
{
    constexpr u32 cRings = tLightVolumeSphere::cRings;
    constexpr u32 cSegments = tLightVolumeSphere::cSegments;
    constexpr f32 cRingStep = 0.13659099f;
    constexpr f32 cSegmentStep = 6.2831855f / 23.0f;
    for (u32 c = 0; c < cRings; ++c)
    {
        const f32 theta = static_cast<f32>(c) * cRingStep;
        const f32 sinTheta = std::sin(theta);
        const f32 cosTheta = std::cos(theta);
        // No ring lies on the equator: rings 11 and 12 sit near 86 and 94 degrees, so `halfLength`
        // stretches the band between them.
        const f32 sign = cosTheta > 0.0f ? 1.0f : (cosTheta < 0.0f ? -1.0f : 0.0f);
        for (u32 g = 0; g < cSegments; ++g)
        {
            const f32 phi = static_cast<f32>(g) * cSegmentStep;
            positions.fPushBack(Math::tVec3f(radius * sinTheta * std::cos(phi),
                                             radius * cosTheta + sign * halfLength,
                                             radius * sinTheta * std::sin(phi)));
            if (c + 1 < cRings && g + 1 < cSegments)
            {
                // Adding 24 reaches the vertex one ring down, so the offsets below depend on
                // `cSegments`. The 23 * 23 quads give 3174 indices, the highest being 575.
                const u32 k = c * cSegments + g;
                for (u32 index : {k, k + 1, k + 25, k + 25, k + 24, k})
                {
                    indices.fPushBack(static_cast<u16>(index));
                }
            }
        }
    }
}

void tLightVolumeSphere::fBuild(f32 radius)
{
    // Kept for the rebuild after a device restore.
    mRadius = radius;
    tGrowableArray<Math::tVec3f> positions;
    tGrowableArray<u16> indices;
    fBuildSphereMesh(positions, indices, radius, 0.0f);
    if (fAllocateGeometry(fMaterial(), positions.fCount(), indices.fCount(), indices.fCount() / 3))
    {
        fCopyVertices(positions.fBegin(), positions.fCount());
        fCopyIndices(indices.fBegin(), indices.fCount());
    }
}
} // namespace Ekr::Gfx
