#pragma once

// The damage a terrain has taken, laid over it as a texture that its material samples
// ("gMtlDamageMap"). The layer keeps the terrain's inverse extents and its placement, which
// together map a world point onto the texture. Its red channel is the damage, 0 none to 1 full;
// the terrain's G-buffer pass darkens its colour by it. The texture is one texel, of no damage
// unless asked otherwise: nothing draws damage into it.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr::Gfx
{
class tTerrainDamageLayer : public tRefCounter
{
public:
    // 1 / the terrain's length along x and z; the placement turns world points into the
    // terrain's own space (centred on its origin).
    tTerrainDamageLayer(const Math::tVec2f& inverseExtents, const Math::tMat3f& placement) noexcept;

    // Makes the texture on the device, every point at the damage given (clamped to 0-1); false
    // when the device made none (the reference then stays empty).
    bool fCreateTexture(tDevice& device, f32 damage = 0.f);

    // Where a world point lies on the texture: 0 to 1 across the terrain along x and z.
    Math::tVec2f fMapPoint(const Math::tVec3f& world) const noexcept;

    const Math::tVec2f& fInverseExtents() const noexcept { return mInverseExtents; }
    const Math::tMat3f& fPlacement() const noexcept { return mPlacement; }
    const tTextureReference& fTexture() const noexcept { return mTexture; }

private:
    Math::tVec2f mInverseExtents;
    Math::tMat3f mPlacement;
    tPlatformTexturePtr mPlatformTexture;
    tTextureReference mTexture;
};
using tTerrainDamageLayerPtr = tRefCounterPtr<tTerrainDamageLayer>;
} // namespace Ekr::Gfx
