#pragma once

// The material of one full-screen post-effect pass over the engine's post-effect material file
// (compiled from data/shaders/engine/posteffects.mtlml): it either draws the unit quad over its
// target with a vertex and pixel shader pair (the pixel shader chosen by the pass kind) or runs a compute
// shader over the target's pixels. It carries up to eight input textures with their sizes and
// the parameter vectors the file's glue publishes (tints, blend weights, saturation, film
// grain, contrast, transform, HDR, tone map and depth-of-field values); applying it adds what
// depends on the kind (Gaussian taps, fog colours, ambient-occlusion values), binds the inputs
// and draws or dispatches.
//
// Once a frame the game steps the film-grain pass (`fStepFilmGrain`): new flicker values for the
// four layers and their scroll offsets moved.

#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/constants/tShaderConstant.hpp"
#include "engine/gfx/posteffects/tPostEffectParams.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <array>

namespace Ekr
{
class tRandom;
} // namespace Ekr

namespace Ekr::Gfx
{
class tRenderToTexture;

struct tPostEffectInput
{
    const tTextureReference* mTexture = nullptr;
    tShaderConstant mConstant;
    u32 mWidth = 1;
    u32 mHeight = 1;
};

// Thread-group counts of a compute pass.
using tDispatchSize = std::array<u32, 3>;

class tPostEffectMaterial : public tFileMaterial
{
public:
    static constexpr u32 cMaxInputs = 8;
    static constexpr u32 cSampleOffsetCount = 13;
    static constexpr u32 cMaxBlurTaps = 6;
    // `mComputeShader` for a pass drawn with the vertex and pixel shaders.
    static constexpr u16 cNoComputeShader = 5;
    // The pass kinds whose apply does more than publish the fields.
    enum tPostEffectKind : u16
    {
        cKindGaussBlurH = 6,
        cKindGaussBlurV = 7,
        cKindLogGaussBlurH = 8,
        cKindLogGaussBlurV = 9,
        cKindFog = 13,
        cKindToneMap = 21,
        cKindSharedCopy = 28,
        // The tone map of the scene alone, for a sequence without a bloom.
        cKindToneMapScene = 34,
        // The luminance pass over 4 x 4 samples a texel, averaged.
        cKindLuminance4x4 = 35,
    };
    // How a compute pass spreads over the viewport: groups of 320 pixels along its rows or its
    // columns.
    enum class tDispatch : u8
    {
        cNone,
        cAlongRows,
        cAlongColumns,
    };

    tPostEffectMaterial();
    // Over the manager's post-effect material file.
    explicit tPostEffectMaterial(tResource* materialFile);
    ~tPostEffectMaterial() override;

    static const char* fMaterialFilePath() noexcept { return "shaders\\engine\\posteffects.mtlb"; }

    // Bare positions: the format of the unit quad.
    const tVertexFormat* fVertexFormat() const noexcept override;
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord& instance) override;
    bool fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept override;

    // Inputs, appended from slot 0; false (nothing added) when all eight slots are used or
    // the set has no texture n.
    bool fSetInput(const tShaderConstant& constant, const tRenderToTexture& target);
    bool fSetInputFromTarget(const tShaderConstant& constant, const tRenderToTexture& target, u32 n);
    bool fSetInputTexture(const tShaderConstant& constant, const tTextureReference& texture, u32 width,
                          u32 height);
    void fClearInputs() noexcept { fTruncateInputs(0); }
    // Input i reads another texture (nothing for a slot not in use).
    void fRedirectInput(u32 i, const tTextureReference& texture, u32 width, u32 height) noexcept;
    void fTruncateInputs(u32 count) noexcept;
    u32 fInputCount() const noexcept { return mInputCount; }
    const tPostEffectInput& fInput(u32 i) const noexcept { return mInputs[i < cMaxInputs ? i : 0]; }

    // Derived constants.
    Math::tVec4f fAmbientOcclusionValues() const noexcept;
    Math::tVec4f fAmbientOcclusionBlurParams() const noexcept;
    Math::tVec3f fFogColor() const noexcept;
    const Math::tVec4f& fFogParams() const noexcept { return mFogParams; }
    Math::tVec3f fVerticalFogColor() const noexcept;
    const Math::tVec4f& fVerticalFogParams() const noexcept { return mVerticalFogParams; }
    Math::tVec4f fTargetDepthValues() const noexcept;
    Math::tVec4f fHdrParams() const noexcept;
    Math::tVec4f fToneMapParams() const noexcept;
    // The Gaussian taps of a blur kind (6-9): (offset, weight, 0, 0) from the leftmost tap to
    // the rightmost, the tap count in w of the first; zero past them.
    void fGaussianTaps(Math::tVec4f (&taps)[cSampleOffsetCount]) const noexcept;
    // The pixel shader a pass of this material draws with into a target of that size: the one
    // of its kind, or for a Gaussian blur (6, 7) whose taps all land on whole texels of a
    // wrapping source as large as the target, the blur that reads those texels as stored (the
    // same sum; a software rasteriser fetches a texel for far less than it filters one), and
    // for thirteen taps one texel apart (radius 6 at scale 1) the blur with those offsets built
    // in (the same sum again, without a look-up and rounding of each tap's offset).
    u8 fPixelShader(const Math::tVec4f (&taps)[cSampleOffsetCount], u32 targetWidth,
                    u32 targetHeight) const noexcept;
    static constexpr u8 cWholeTexelBlurShaderH = 30;
    static constexpr u8 cWholeTexelBlurShaderV = 31;
    static constexpr u8 cThirteenTexelBlurShaderH = 32;
    static constexpr u8 cThirteenTexelBlurShaderV = 33;

    static tDispatchSize fDispatchAlongRows(u32 width, u32 height) noexcept;
    static tDispatchSize fDispatchAlongColumns(u32 width, u32 height) noexcept;
    tDispatchSize fDispatchSize(u32 width, u32 height) const noexcept;

    // New flicker values for the four film-grain layers and their offsets moved by dt seconds,
    // from the dev variables; all flickers times `intensity`.
    void fStepFilmGrain(f32 dt, tRandom& generator, f32 intensity);

    // The pass's unit-quad batch with the given render state over the device's quad. The
    // batch holds the material: whoever draws keeps it (a material that kept its own batch
    // would never go, nor the material file and device behind it).
    tRefCounterPtr<tRenderBatch> fMakeBatch(const tRenderState* state, tDevice& device);

    u16 mVertexShader = 3;
    u16 mKind = cKindSharedCopy;
    u16 mComputeShader = cNoComputeShader;
    u32 mBlurRadius = 6;
    tDispatch mDispatch = tDispatch::cNone;
    Math::tVec4f mTint[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    Math::tVec4f mBlendWeights{0.5f, 0.5f, 0.5f, 0.5f};
    Math::tVec4f mAoParams{10.0f, 0.5f, 1.0f, 0.0f};
    Math::tVec4f mAoBlurParams{32.0f, 8.0f, 0.0f, 0.0f};
    Math::tVec4f mFogColor{1, 1, 1, 1};
    Math::tVec4f mFogParams{0.0f, 100.0f, 0.0f, 1.0f};
    Math::tVec4f mVerticalFogColor{1, 1, 1, 1};
    Math::tVec4f mVerticalFogParams{0.0f, 100.0f, 0.0f, 0.0f};
    Math::tVec4f mHdrParams{0.0f, 1.0f, 0.0f, 0.0f};
    Math::tVec4f mToneMapParams{0.18f, 0.0f, 10000.0f, 1.0f};
    Math::tVec4f mDofParams{30.0f, 30.0f, 0.05f, 0.01f};
    Math::tVec4f mSaturation{1, 1, 1, 1};
    Math::tVec4f mFilmGrainFlicker{1, 1, 1, 1};
    Math::tVec4f mFilmGrainOffsets[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    Math::tVec4f mContrast{1, 1, 1, 1};
    Math::tVec4f mTransformAdd{0, 0, 0, 0};
    Math::tVec4f mTransformMul{1, 1, 1, 1};
    f32 mBlurScale[2] = {1.0f, 1.0f};
    tPostEffectParams mParams;

private:
    tPostEffectInput mInputs[cMaxInputs];
    u32 mInputCount = 0;
};
using tPostEffectMaterialPtr = tRefCounterPtr<tPostEffectMaterial>;
} // namespace Ekr::Gfx
