#include "engine/gfxscene/t3DUIRenderView.hpp"

namespace Ekr::Gfx
{
tCamera t3DUIRenderView::fCameraFor(const Math::tMat3f& transform, u32 textureWidth, u32 textureHeight) noexcept
{
    tTripod tripod;
    tripod.mEye = transform.fTranslation();
    Math::tVec3f forward = transform.fZAxis();
    Math::tVec3f up = transform.fYAxis();
    tripod.mLookAt = tripod.mEye + forward.fNormalizeSafe();
    tripod.mUp = up.fNormalizeSafe();
    const f32 aspect = textureHeight != 0 && textureWidth != 0
                           ? static_cast<f32>(textureWidth) / static_cast<f32>(textureHeight)
                           : 1.0f;
    return tCamera(tLens::fPerspective(cNear, cFar, aspect, cVerticalAngle), tripod);
}

void t3DUIRenderView::fSetupView(const Math::tMat3f& transform, const tResourcePtr& texture, u32 textureWidth,
                                 u32 textureHeight)
{
    mTexture = texture;
    mCamera = fCameraFor(transform, textureWidth, textureHeight);
}
} // namespace Ekr::Gfx
