/*
 * Holds the one shadow layer table and ties its eight values to dev variables by address, so that
 * an edit by name and a read through `fInstance` meet in the same memory.
 */
#include "engine/gfx/screen/tShadowLayerTable.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::Gfx
{
tShadowLayerTable& tShadowLayerTable::fInstance() noexcept
{
    static tShadowLayerTable table;
    return table;
}

namespace
{
// The call builds the table before the arrays below take addresses into it. A global table in
// another source file might not be initialised yet at this point.
tShadowLayerTable& gTable = tShadowLayerTable::fInstance();
tDevVarFloatRef gViewPlaneSizes[] = {
    {"Renderer_Shadows_0_ViewPlaneSize", &gTable.mViewPlaneSizes[0], 1.0f, 100000.0f, 0},
    {"Renderer_Shadows_1_ViewPlaneSize", &gTable.mViewPlaneSizes[1], 1.0f, 100000.0f, 0},
    {"Renderer_Shadows_2_ViewPlaneSize", &gTable.mViewPlaneSizes[2], 1.0f, 100000.0f, 0},
    {"Renderer_Shadows_3_ViewPlaneSize", &gTable.mViewPlaneSizes[3], 1.0f, 100000.0f, 0}};
tDevVarFloatRef gDepthBiases[] = {
    {"Renderer_Shadows_0_DepthBias", &gTable.mDepthBiases[0], -10.0f, 10.0f, 4},
    {"Renderer_Shadows_1_DepthBias", &gTable.mDepthBiases[1], -10.0f, 10.0f, 4},
    {"Renderer_Shadows_2_DepthBias", &gTable.mDepthBiases[2], -10.0f, 10.0f, 4},
    {"Renderer_Shadows_3_DepthBias", &gTable.mDepthBiases[3], -10.0f, 10.0f, 4}};
} // namespace
} // namespace Ekr::Gfx
