#pragma once

// The description of the scene pass being drawn, which the caller of every material apply
// passes through unchanged to the glue: the view's camera, the render target and viewport, fog,
// time, the lights of the current light combination and the shadow data. The screen fills it
// for each pass; until it does, a default context reads as an empty pass (no lights, no
// shadows, a 1 x 1 target).

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <cmath>

namespace Ekr::Gfx
{
// What the glue reads of the view's camera.
struct tCameraMatrices
{
    f32 mNear = 0.1f;
    f32 mFar = 1.0f;
    Math::tVec3f mEye{0.0f, 0.0f, 0.0f};
    Math::tMat3f mViewToWorld = Math::tMat3f::cIdentity;
    Math::tMat3f mWorldToView = Math::tMat3f::cIdentity;
    Math::tMat4f mViewToProjection = Math::tMat4f::cIdentity;
    Math::tMat4f mWorldToProjection = Math::tMat4f::cIdentity;
};

// One light as the shaders read it (80 bytes).
struct tLightParams
{
    Math::tVec4f mDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec4f mPosition{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec4f mAttenuation{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec4f mColorAmbient{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec4f mColorFront{0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(tLightParams) == 80);

struct tRimLightParams
{
    Math::tVec4f mDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec4f mColor{0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(tRimLightParams) == 32);

struct tPassContext
{
    static constexpr u32 cMaxLights = 6;
    static constexpr u32 cShadowLayers = 4;

    struct tCascade
    {
        f32 mNear = 0.0f;
        f32 mFar = 0.0f;
    };

    // The kind of pass (render states adapt to it) and the fill override of debug views
    // (1 solid, 2 wireframe, 3 wireframe drawn over the solid pass).
    u32 mPassKind = 8;
    u32 mFillOverride = 0;
    const tCameraMatrices* mCamera = nullptr;
    // Post-effect passes only: the camera of the viewport whose picture they work on (the
    // passes that read its depth find the scene's points through it); null elsewhere.
    const tCameraMatrices* mSceneCamera = nullptr;
    // (W, H, 1/W, 1/H) of the render target, and the viewport as fractions of it.
    Math::tVec4f mRenderTargetDims{1.0f, 1.0f, 1.0f, 1.0f};
    Math::tVec4f mViewportTLBR{0.0f, 0.0f, 1.0f, 1.0f};
    Math::tVec4f mFogParams{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec3f mFogColor{0.0f, 0.0f, 0.0f};
    Math::tVec4f mVerticalFogParams{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec3f mVerticalFogColor{0.0f, 0.0f, 0.0f};
    // The scene's flat particle colour when the context was made.
    Math::tVec4f mFlatParticleColor = tSceneLightingSettings::fInstance().mFlatParticleColor;
    // The scene's running time (every frame step) and game time (only while not paused).
    f32 mRunningTime = 0.0f;
    f32 mGameTime = 0.0f;

    // The current light combination.
    tRimLightParams mRimLight;
    tLightParams mLights[cMaxLights];
    u32 mLightCount = 0;

    // Shadows: the light-space matrices of the layers and their projections, the view-to-light matrix, the
    // map's resolution and texel count, the depth biases, the shadow parameters (x: the amount), the epsilon
    // vector, three split distances and the cascades' depth ranges.
    Math::tMat4f mWorldToLight[cShadowLayers] = {Math::tMat4f::cIdentity, Math::tMat4f::cIdentity,
                                                 Math::tMat4f::cIdentity, Math::tMat4f::cIdentity};
    // The projections of the layers' light cameras.
    Math::tMat4f mLightProjection[cShadowLayers] = {Math::tMat4f::cIdentity, Math::tMat4f::cIdentity,
                                                    Math::tMat4f::cIdentity, Math::tMat4f::cIdentity};
    Math::tMat4f mViewToLight = Math::tMat4f::cIdentity;
    u32 mShadowMapResolution = 0;
    u32 mShadowTexelCount = 0;
    f32 mDepthBiases[cShadowLayers] = {};
    Math::tVec4f mShadowParams{0.0f, 0.0f, 0.0f, 0.0f};
    Math::tVec4f mShadowEpsilon{0.0f, 0.0f, 0.0f, 0.0f};
    f32 mShadowSplits[3] = {};
    tCascade mCascades[cShadowLayers];
    u32 mCascadeCount = 0;
    tTextureReference mShadowMap;

    // The rim light of the scene's settings: the direction it comes from, reversed and
    // normalised ((0, 0, 1) for none), and its colour.
    void fSetRimLightFromSettings() noexcept
    {
        const tSceneLightingSettings& settings = tSceneLightingSettings::fInstance();
        const Math::tVec3f& d = settings.mRimLightDirection;
        const f32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        mRimLight.mDirection = length > -0.000001f && length < 0.000001f
                                   ? Math::tVec4f(0.0f, 0.0f, 1.0f, 0.0f)
                                   : Math::tVec4f(-d.x / length, -d.y / length, -d.z / length, 0.0f);
        const Math::tVec3f& c = settings.mRimLightColor;
        mRimLight.mColor = Math::tVec4f(c.x, c.y, c.z, 0.0f);
    }
    // No lights, no rim light.
    void fResetLights() noexcept
    {
        mLightCount = 0;
        mRimLight = tRimLightParams();
        for (tLightParams& light : mLights)
        {
            light = tLightParams();
        }
    }
    // The lights of a range (reset first when asked): each writes itself into the next slot
    // relative to the camera's eye (the origin without one or when `useEye` is off), at most
    // six; then the rim light of the settings.
    void fSetLights(const tSceneLight* const* lights, u32 count, bool useEye, bool reset)
    {
        if (reset)
        {
            fResetLights();
        }
        if (count == 0)
        {
            return;
        }
        const Math::tVec3f eye =
            useEye && mCamera != nullptr ? mCamera->mEye : Math::tVec3f(0.0f, 0.0f, 0.0f);
        mLightCount = count < cMaxLights ? count : cMaxLights;
        for (u32 i = 0; i < mLightCount; ++i)
        {
            mLights[i] = tLightParams();
            lights[i]->fWriteLight(mLights[i], eye);
        }
        fSetRimLightFromSettings();
    }
    // Component i: the depth range of cascade i (end minus start) for the cascades there are.
    Math::tVec4f fCascadeDepthRanges() const noexcept
    {
        f32 ranges[cShadowLayers] = {};
        const u32 count = mCascadeCount < cShadowLayers ? mCascadeCount : cShadowLayers;
        for (u32 i = 0; i < count; ++i)
        {
            ranges[i] = mCascades[i].mFar - mCascades[i].mNear;
        }
        return Math::tVec4f(ranges[0], ranges[1], ranges[2], ranges[3]);
    }
    // (near, far, 1 / far - 1 / near, 1 / near).
    static Math::tVec4f fDepthConstants(f32 nearPlane, f32 farPlane) noexcept
    {
        return Math::tVec4f(nearPlane, farPlane, 1.0f / farPlane - 1.0f / nearPlane, 1.0f / nearPlane);
    }

    // The textures a material falls back on, and the value handed to dynamic-vector queries.
    tTextureReference mDefaultTexture;
    tTextureReference mSecondSceneTexture;
    u32 mDynamicQueryValue = 0;
};
} // namespace Ekr::Gfx
