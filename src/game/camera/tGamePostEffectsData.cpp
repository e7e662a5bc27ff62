#include "game/camera/tGamePostEffectsData.hpp"

namespace Gav
{
tGamePostEffectsData::tGamePostEffectsData(const Ekr::Math::tVec4f& dof, const Ekr::Math::tVec3f& saturation,
                                           const Ekr::Math::tVec3f& contrast, const Ekr::Math::tVec3f& exposure,
                                           const Ekr::Math::tVec4f& unitTint,
                                           const Ekr::Math::tVec3f& bloom) noexcept
    : mDof(dof), mSaturation(saturation), mContrast(contrast), mExposure(exposure), mUnitTint(unitTint),
      mBloom(bloom)
{
}

Ekr::Gfx::tPostEffectParams& tGamePostEffectsData::fFilmGrainOverride()
{
    if (!mFilmGrain)
    {
        mFilmGrain = Ekr::Gfx::tPostEffectParamsPtr(new Ekr::Gfx::tPostEffectParams());
    }
    return *mFilmGrain;
}
} // namespace Gav
