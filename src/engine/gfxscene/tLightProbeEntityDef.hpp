#pragma once

// The stored light probe of scene files: a placed probe with the nine spherical-harmonic
// factors of the light around it. The scene carries probes for tools and bakes; spawning one
// makes no entity.

#include "engine/math/tVector.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tSphericalHarmonics
{
    static constexpr u32 cFactorCount = 9;
    Math::tVec4f mFactors[cFactorCount];
};

struct tLightProbeEntityDef
{
    tEntityDef base;
    tSphericalHarmonics mHarmonics;
};

static_assert(sizeof(tSphericalHarmonics) == 144 && alignof(tSphericalHarmonics) == 4);
static_assert(sizeof(tLightProbeEntityDef) == Rtti::FixedSize::tLightProbeEntityDef &&
              alignof(tLightProbeEntityDef) == 4);
static_assert(offsetof(tLightProbeEntityDef, mHarmonics) == 176);
} // namespace Ekr::lip

namespace Ekr
{
// Registers the probe definition; again does nothing (also at start-up).
void fRegisterLightProbeEntityDef() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tSphericalHarmonics)
EKR_RTTI_DECLARE(Ekr::lip::tLightProbeEntityDef)
