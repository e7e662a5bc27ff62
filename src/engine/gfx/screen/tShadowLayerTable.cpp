#include "engine/gfx/screen/tShadowLayerTable.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <limits>

namespace Ekr::Gfx
{
tShadowLayerTable& tShadowLayerTable::fInstance() noexcept
{
    static tShadowLayerTable table;
    return table;
}

namespace
{
constexpr f32 cMaximum = std::numeric_limits<f32>::max();
tShadowLayerTable& gTable = tShadowLayerTable::fInstance();
tDevVarFloatRef gViewPlaneSizes[] = {
    {"Renderer_Shadows_0_ViewPlaneSize", &gTable.mViewPlaneSizes[0], 0.0f, cMaximum, 3},
    {"Renderer_Shadows_1_ViewPlaneSize", &gTable.mViewPlaneSizes[1], 0.0f, cMaximum, 3},
    {"Renderer_Shadows_2_ViewPlaneSize", &gTable.mViewPlaneSizes[2], 0.0f, cMaximum, 3},
    {"Renderer_Shadows_3_ViewPlaneSize", &gTable.mViewPlaneSizes[3], 0.0f, cMaximum, 3}};
tDevVarFloatRef gDepthBiases[] = {
    {"Renderer_Shadows_0_DepthBias", &gTable.mDepthBiases[0], 0.0f, cMaximum, 3},
    {"Renderer_Shadows_1_DepthBias", &gTable.mDepthBiases[1], 0.0f, cMaximum, 3},
    {"Renderer_Shadows_2_DepthBias", &gTable.mDepthBiases[2], 0.0f, cMaximum, 3},
    {"Renderer_Shadows_3_DepthBias", &gTable.mDepthBiases[3], 0.0f, cMaximum, 3}};
} // namespace
} // namespace Ekr::Gfx
