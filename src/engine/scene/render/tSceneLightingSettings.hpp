#pragma once

// The lighting values that are not lights of their own: the flat colour particles are multiplied
// with, and the rim light (a colour and a direction). Level scripts set them through "Gfx",
// developers through "Renderer_RimLight_Color" and "Renderer_RimLight_Direction"; each pass
// copies them into its context.

#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
struct tSceneLightingSettings
{
    Math::tVec4f mFlatParticleColor{1.0f, 1.0f, 1.0f, 1.0f};
    Math::tVec3f mRimLightColor{2.5f, 2.0f, 1.5f};
    Math::tVec3f mRimLightDirection{0.0f, -0.3f, -1.0f};
    // The scene environment's colours: animated lights, particles and attached trails.
    Math::tVec3f mAnimatedLightColor{1.0f, 1.0f, 1.0f};
    Math::tVec4f mParticleColor{1.0f, 1.0f, 1.0f, 1.0f};
    Math::tVec4f mTrailTint{1.0f, 1.0f, 1.0f, 1.0f};
    // The scene's global block: the wind that ground cover and foliage sway in.
    struct tWind
    {
        Math::tVec2f mDirection{0.0f, 0.0f};
        f32 mStrength = 0.0f;
        f32 mCounterWave = 0.0f;
        Math::tVec3f mWavePeriods{0.0f, 0.0f, 0.0f};
        f32 mTurbulenceStrength = 0.0f;
        f32 mTurbulencePeriod = 0.0f;
    };
    tWind mWind;

    // The one record, with its defaults until changed.
    static tSceneLightingSettings& fInstance() noexcept;
};
} // namespace Ekr::Gfx
