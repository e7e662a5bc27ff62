/*
 * Builds and tears down what is needed to draw a small scene into a texture. Setup runs in a fixed
 * order: the scene gives the light, the loaded texture gives size, format and platform handle, the
 * size gives the camera's aspect, and handle and size together give the target set. When the
 * texture is unusable the camera is still placed, but no target set remains.
 */
#include "engine/gfxscene/t3DUIRenderView.hpp"

#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/textures/TextureFileRecords.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"

namespace Ekr::Gfx
{
t3DUIRenderView::~t3DUIRenderView()
{
    if (mLight)
    {
        // fDelete has to come before the release, while the pointer still reaches the light.
        mLight->fDelete();
        mLight.fRelease();
    }
    if (mTexture)
    {
        mTexture->fUnload();
        mTexture.fRelease();
    }
    mTarget.fRelease();
    mTextureHandle.fRelease();
    mElement.fRelease();
}

tCamera t3DUIRenderView::fCameraFor(const Math::tMat3f& transform, u32 textureWidth,
                                    u32 textureHeight) noexcept
{
    tTripod tripod;
    tripod.mEye = transform.fTranslation();
    Math::tVec3f forward = transform.fZAxis();
    Math::tVec3f up = transform.fYAxis();
    // The axes are normalised, so scale in the transform does not matter: eye (5, 6, 7) with Z
    // column (0, 0, 4) looks at (5, 6, 8).
    tripod.mLookAt = tripod.mEye + forward.fNormalizeSafe();
    tripod.mUp = up.fNormalizeSafe();
    // A zero height would divide by zero and a zero width would give an aspect of 0, so either
    // falls back to 1; 512 by 256 gives 2.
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

void t3DUIRenderView::fSetup(tDevice& device, tResourceDepot& depot, const tRenderTarget& screenDepth,
                             const tResourcePtr& element, const Math::tMat3f& transform,
                             const tFilePathPtr& texturePath)
{
    mElement = element;
    // Stays null without an element or when its file is not a scene graph, and then there is no
    // light either.
    const lip::tSceneGraphFile* const scene =
        element ? element->fFileAs<lip::tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile) : nullptr;
    mLight = scene != nullptr ? tLightEntity::fCreateDefaultLight(*scene) : tRefCounterPtr<tLightEntity>();
    if (mLight)
    {
        mLight->fSetCastsShadows(false);
    }

    const tResourcePtr texture = depot.fQuery({Rtti::FixedId::tTextureFile, fAddBinarySuffix(texturePath)});
    u32 width = 0;
    u32 height = 0;
    u32 format = 0;
    if (texture)
    {
        // A texture that already holds its data is used at once; otherwise the wait is needed
        // because handle, size and format are read just below.
        if (!texture->fHasData() || texture->fIsLoading())
        {
            texture->fLoadDefault(this);
            texture->fBlockUntilLoaded();
        }
        tTextureReference reference;
        reference.fSetResource(texture.fGetRawPtr());
        mTextureHandle = reference.fPlatformHandle();
        if (const lip::tTextureFile* const file =
                texture->fFileAs<lip::tTextureFile>(Rtti::FixedId::tTextureFile))
        {
            width = file->mWidth;
            height = file->mHeight;
            format = file->mFormat;
        }
    }
    // Runs before the early return, so a failed texture, with size 0 by 0, still gets a camera of
    // aspect 1.
    fSetupView(transform, texture, width, height);
    if (!mTextureHandle || width == 0 || height == 0)
    {
        // Drops the set of an earlier setup, which would otherwise still draw into the previous
        // texture.
        mTarget.fRelease();
        return;
    }
    // Colour and depth targets used together need the same sample count, so both take the
    // screen's.
    const u32 samples = screenDepth.fSampleCount();
    const tRefCounterPtr<tRenderTarget> colour(
        new tRenderTarget(device, mTextureHandle.fGetRawPtr(), width, height, format, samples, 1, 0));
    // The depth target takes the texture's size, not the screen's. Clearing the bit turns format
    // 0x400 | 13 into 13.
    const tRefCounterPtr<tRenderTarget> depth(
        new tRenderTarget(device, width, height, screenDepth.fFormat() & ~cShaderReadableDepthBit, samples,
                          tRenderTarget::cDepthFlag | 1));
    mTarget = tRenderToTexture::fCreateFromColor(colour.fGetRawPtr(), depth.fGetRawPtr(), 0);
}

void t3DUIRenderView::fSetup(tScreen& screen, const tResourcePtr& element, const Math::tMat3f& transform,
                             const tFilePathPtr& texturePath)
{
    tDevice* const device = screen.fDevice();
    tResourceDepot* const depot = screen.fOptions().mDepot;
    const tRenderTarget* const depth = screen.fOutput().fDepthTarget();
    if (device == nullptr || depot == nullptr || depth == nullptr)
    {
        // Leaves before any member is touched, so the view keeps what it held.
        return;
    }
    fSetup(*device, *depot, *depth, element, transform, texturePath);
}
} // namespace Ekr::Gfx
