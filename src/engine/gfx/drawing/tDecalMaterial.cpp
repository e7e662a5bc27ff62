#include "engine/gfx/drawing/tDecalMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"

namespace Ekr::Gfx
{
const tVertexFormat* tDecalMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fDecal();
}

void tDecalMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    if (fApplyShaders(0, 0, 0, 1, device, pass, batch))
    {
        static const tShaderConstant& diffuse = fShaderGlobalConstant(*fFindShaderGlobal("gDiffuseMap"));
        fConstantsForThread()->fSetSamplerState(diffuse, mDiffuseMap);
    }
}
} // namespace Ekr::Gfx
