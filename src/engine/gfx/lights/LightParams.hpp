#pragma once

// What the lighting passes hand the shaders for one light (`tLightParams`, 80 bytes): its
// direction towards the light, its position relative to a reference point, its attenuation
// and cone, and its two colours, worked out from a light description and its placement. Point
// lights are scaled by the project's two multipliers.

#include "engine/gfx/lights/tLight.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/render/tPassContext.hpp"

namespace Ekr::Gfx
{
// The project file's point-light multipliers; the application sets them from its renderer record.
struct tLightProjectSettings
{
    f32 mPointLightIntensityMultiplier = 1.0f;
    f32 mPointLightSizeMultiplier = 1.0f;

    static tLightProjectSettings& fInstance() noexcept;
};

// The largest length of the three axes of the placement's rotation part.
f32 fLargestAxisScale(const Math::tMat3f& objectToWorld) noexcept;

// The record of a light placed by `objectToWorld` (its Z axis is the direction it shines in,
// its translation its position), relative to `reference`. A placement with no Z axis gives a
// zero direction.
void fFillLightParams(tLightParams& out, const tLight& light, const Math::tMat3f& objectToWorld,
                      const Math::tVec3f& reference) noexcept;
} // namespace Ekr::Gfx
