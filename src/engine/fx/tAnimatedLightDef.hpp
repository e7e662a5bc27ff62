#pragma once

// The stored definition of one light of an effect file whose colour, intensity and radii
// follow graphs over the effect's time. It extends the light definition of scene files; the
// light it spawns copies only the shadow settings of that part.

#include "engine/fx/tBinaryGraph.hpp"
#include "engine/gfxscene/LightRecords.hpp"

namespace Ekr::lip
{
struct tBinaryAnimatedLightData
{
    // Colour (three channels), intensity, inner radius, outer radius.
    Array<Ptr<tBinaryGraph>> mGraphs;
    u32 mFlags;
};

struct tAnimatedLightDef
{
    tLightEntityDef base;
    tBinaryAnimatedLightData mBinaryData;
};

static_assert(sizeof(tBinaryAnimatedLightData) == 12 && offsetof(tBinaryAnimatedLightData, mFlags) == 8);
static_assert(sizeof(tAnimatedLightDef) == Rtti::FixedSize::tAnimatedLightDef &&
              alignof(tAnimatedLightDef) == 4);
static_assert(offsetof(tAnimatedLightDef, mBinaryData) == Rtti::FixedSize::tLightEntityDef);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tBinaryAnimatedLightData)
EKR_RTTI_DECLARE(Ekr::lip::tAnimatedLightDef)

namespace Ekr
{
// Adds the class to the class table (start-up; again does nothing).
void fRegisterAnimatedLightDef() noexcept;
} // namespace Ekr
