/*
 * Prepares the constants that ground cover shaders read and leaves the drawing to the wrapped
 * material. fApplyForBatch writes into the wrapped material's own constant block and only then
 * applies that material, so the values are in place when it runs. The remaining methods pass
 * questions and draws on, with a fallback when nothing is wrapped. The wind is one set shared by
 * all ground cover and is read without a lock, so fSetWindValues must not run while batches are
 * being applied.
 */
#include "engine/gfx/drawing/tGroundCoverMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/scene/render/tPassContext.hpp"

namespace Ekr::Gfx
{
namespace
{
// All zero until the first fSetWindValues, which also gives zero frequencies below.
tGroundCoverMaterial::tWindValues gWind = {};
} // namespace

void tGroundCoverMaterial::fSetWindValues(const tWindValues& values) noexcept
{
    gWind = values;
}

const tGroundCoverMaterial::tWindValues& tGroundCoverMaterial::fWindValues() noexcept
{
    // A reference to the shared set, so a later fSetWindValues changes what the caller sees.
    return gWind;
}

const tVertexFormat* tGroundCoverMaterial::fVertexFormat() const noexcept
{
    return mWrapped ? mWrapped->fVertexFormat() : nullptr;
}

bool tGroundCoverMaterial::fIsLit() const noexcept
{
    return mWrapped && mWrapped->fIsLit();
}

bool tGroundCoverMaterial::fHasDepthPrepass() const noexcept
{
    return mWrapped && mWrapped->fHasDepthPrepass();
}

bool tGroundCoverMaterial::fDrawsPass(u32 passKind) const noexcept
{
    // Unlike the yes-or-no questions above, the fallback here is the base class's answer and not
    // false.
    return mWrapped ? mWrapped->fDrawsPass(passKind) : tMaterial::fDrawsPass(passKind);
}

const tShadeMaterialGlueValues* tGroundCoverMaterial::fGlueValues() const noexcept
{
    return mWrapped ? mWrapped->fGlueValues() : nullptr;
}

bool tGroundCoverMaterial::fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept
{
    return mWrapped && mWrapped->fGlobalVector(globalId, value);
}

const tTextureReference* tGroundCoverMaterial::fGlobalTexture(u32 globalId) const noexcept
{
    return mWrapped ? mWrapped->fGlobalTexture(globalId) : nullptr;
}

void tGroundCoverMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass,
                                          const tRenderBatch& batch)
{
    if (!mWrapped)
    {
        return;
    }
    // Without a block the constants are skipped, but the wrapped material is still applied.
    if (tMaterialConstantBlock* block = mWrapped->fConstantsForThread())
    {
        // Colour passes only.
        if (pass.mPassKind == 0 || pass.mPassKind == 4 || pass.mPassKind == 5)
        {
            static const tShaderConstant& terrain = fShaderGlobalNamed("gTerrainPos_TerrainSize");
            static const tShaderConstant& factor = fShaderGlobalNamed("gGroundCoverColorFactor");
            static const tShaderConstant& map = fShaderGlobalNamed("gGroundCoverColorMap");
            // Holds the corner with the lowest x and z, then the size: centre (10, 20) with width
            // 4 and depth 8 gives (8, 16, 4, 8).
            block->fSetVector4(
                terrain, Math::tVec4f(mCentreX - mWidth * 0.5f, mCentreZ - mDepth * 0.5f, mWidth, mDepth));
            // Without a colour map nothing tints (an empty slot would read black).
            block->fSetVector2(factor, Math::tVec2f(mColorMap.fIsNull() ? 0.0f : mColorFactor, 0.0f));
            block->fSetSamplerState(map, mColorMap);
        }
        static const tShaderConstant& params = fShaderGlobalNamed("gWindParams");
        static const tShaderConstant& params2 = fShaderGlobalNamed("gWindParams2");
        static const tShaderConstant& frequencies = fShaderGlobalNamed("gWindFrequencies");
        const tWindValues& w = gWind;
        // A zero stays zero instead of becoming infinite; 0.5 becomes 2 and 4 becomes 0.25.
        const auto inverse = [](f32 v) { return v != 0.0f ? 1.0f / v : 0.0f; };
        block->fSetVector4(params, Math::tVec4f(w[0], w[1], w[2], 0.0f));
        // The wind values are not used in index order: 7 comes before 3 here, and 8 is the last of
        // the frequencies. The final component belongs to this material and not to the shared
        // wind.
        block->fSetVector4(params2, Math::tVec4f(w[7], w[3], 1.0f, mWindParameter));
        block->fSetVector4(frequencies,
                           Math::tVec4f(inverse(w[4]), inverse(w[5]), inverse(w[6]), inverse(w[8])));
    }
    mWrapped->fApplyForBatch(device, pass, batch);
}

void tGroundCoverMaterial::fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                         const tRenderRecord& instance)
{
    if (mWrapped)
    {
        mWrapped->fDrawInstance(device, pass, batch, instance);
    }
}
} // namespace Ekr::Gfx
