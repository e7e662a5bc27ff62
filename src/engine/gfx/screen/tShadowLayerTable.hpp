#pragma once

// The cascaded shadow layers' table: the extent each of the four layers covers (its view-plane
// size) and its depth bias. The dev variables "Renderer_Shadows_N_ViewPlaneSize" and
// "Renderer_Shadows_N_DepthBias" edit the same values; the screen writes the view-plane sizes
// of its settings into it whenever it makes its shadow targets.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
struct tShadowLayerTable
{
    static constexpr u32 cLayerCount = 4;

    f32 mViewPlaneSizes[cLayerCount] = {50.0f, 150.0f, 200.0f, 450.0f};
    f32 mDepthBiases[cLayerCount] = {0.55f, 2.0f, 3.0f, 4.0f};

    static tShadowLayerTable& fInstance() noexcept;
};
} // namespace Ekr::Gfx
