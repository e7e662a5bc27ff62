#pragma once

// The stored light definition of scene files: a light placed with its description, whether it
// casts shadows, its lens-flare key, shadow intensity and blur.

#include "engine/gfx/lights/tLight.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tLightEntityDef
{
    tEntityDef base;
    Gfx::tLight mLightDesc;
    u8 mCastsShadows;
    u8 pad0;
    u8 pad1;
    u8 pad2;
    // All bits set: no lens flare.
    u32 mLenseFlareKey;
    f32 mShadowIntensity;
    f32 mShadowBlur;
};

static_assert(sizeof(tLightEntityDef) == Rtti::FixedSize::tLightEntityDef && alignof(tLightEntityDef) == 4);
static_assert(offsetof(tLightEntityDef, mLightDesc) == 176 &&
              offsetof(tLightEntityDef, mCastsShadows) == 228 &&
              offsetof(tLightEntityDef, mLenseFlareKey) == 232 &&
              offsetof(tLightEntityDef, mShadowIntensity) == 236 &&
              offsetof(tLightEntityDef, mShadowBlur) == 240);
} // namespace Ekr::lip

namespace Ekr
{
// Registers the light definition with its operations; once (also at start-up).
void fRegisterLightEntityDef() noexcept;
// The definition when the record is one, else null.
const lip::tLightEntityDef* fAsLightEntityDef(const lip::tEntityDef& def) noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tLightEntityDef)
