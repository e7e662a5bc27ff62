/*
 * Chooses the decal shaders by pass kind and binds the diffuse map for each batch.
 */
#include "engine/gfx/drawing/tDecalMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/scene/render/tPassContext.hpp"

namespace Ekr::Gfx
{
const tVertexFormat* tDecalMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fDecal();
}

void tDecalMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    // The G-buffer passes (after the depth pre-pass or alone) take the lit pair.
    const bool deferred = pass.mPassKind == 4 || pass.mPassKind == 5;
    // Pass kinds 4 and 5 use shaders 2 and 3, other kinds 0 and 1. If applying them fails, no
    // texture is set.
    if (fApplyShaders(0, deferred ? 2 : 0, 0, deferred ? 3 : 1, device, pass, batch))
    {
        // Looked up once, on the first successful batch, then reused.
        static const tShaderConstant& diffuse = fShaderGlobalConstant(*fFindShaderGlobal("gDiffuseMap"));
        fConstantsForThread()->fSetSamplerState(diffuse, mDiffuseMap);
    }
}
} // namespace Ekr::Gfx
