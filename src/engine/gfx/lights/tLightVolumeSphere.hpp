#pragma once

// The sphere the deferred light pass draws each point light as: a UV sphere of 24 rings and 24
// segments (poles and seam with their own vertices) of bare positions and 16-bit indices, built
// on the CPU into slices of the default allocators. The pass scales the unit sphere to each
// light. A device restore rebuilds it at its radius.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/gfx/allocators/tDeviceGeometry.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
// Appends the sphere's 576 positions and 3174 indices (numbered from the sphere's first vertex,
// 0); `halfLength` moves the two hemispheres apart along Y.
void fBuildSphereMesh(tGrowableArray<Math::tVec3f>& positions, tGrowableArray<u16>& indices, f32 radius,
                      f32 halfLength);

class tLightVolumeSphere : public tDeviceGeometry
{
public:
    static constexpr u32 cRings = 24;
    static constexpr u32 cSegments = 24;

    void fBuild(f32 radius);
    void fRestoreDeviceObjects(tDevice&) override { fBuild(mRadius); }
    f32 fRadius() const noexcept { return mRadius; }

private:
    f32 mRadius = 1.0f;
};
} // namespace Ekr::Gfx
