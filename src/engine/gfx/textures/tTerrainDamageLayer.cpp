/*
 * Makes a terrain's one-texel damage texture and maps world points onto it.
 */
#include "engine/gfx/textures/tTerrainDamageLayer.hpp"

namespace Ekr::Gfx
{
tTerrainDamageLayer::tTerrainDamageLayer(const Math::tVec2f& inverseExtents, const Math::tMat3f& placement) noexcept
    : mInverseExtents(inverseExtents), mPlacement(placement)
{
}

bool tTerrainDamageLayer::fCreateTexture(tDevice& device, f32 damage)
{
    // A NaN fails the first comparison and becomes 0.
    const f32 amount = damage > 0.f ? (damage < 1.f ? damage : 1.f) : 0.f;
    mPlatformTexture = fCreateSolidColorTexture(device, 1, 1, Math::tVec4f(amount, 0.f, 0.f, 0.f), 0);
    if (!mPlatformTexture || mPlatformTexture->fHandle() == nullptr)
    {
        // Both go, so a failed remake leaves no reference to the earlier texture.
        mPlatformTexture.fRelease();
        mTexture.fRelease();
        return false;
    }
    mTexture.fSetPlatformHandle(mPlatformTexture->fHandle());
    // Clamped: outside the terrain reads its edge.
    mTexture.fSetSampler(cFilterNoMips, cAddressModeClamp);
    return true;
}

Math::tVec2f tTerrainDamageLayer::fMapPoint(const Math::tVec3f& world) const noexcept
{
    // On a terrain 8 long, local x 2 gives 2 / 8 + 0.5 = 0.75; points outside leave 0 to 1.
    const Math::tVec3f local = mPlacement.fXformPoint(world);
    return Math::tVec2f(local.x * mInverseExtents.x + 0.5f, local.z * mInverseExtents.y + 0.5f);
}
} // namespace Ekr::Gfx
