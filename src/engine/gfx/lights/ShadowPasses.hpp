#pragma once

// What the shadow-map passes share: how many layers a light renders, the shadow constants the
// lighting and shadow passes read (light-space matrices, resolution, depth biases and the shadow
// parameters), the part of its layer a fitted cascade draws into, and the filing of shadow
// casters (a caster fading below full opacity takes its batch's blended variant, which lands in
// a list the shadow pass does not draw).

#include "engine/base/core/Types.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

namespace Ekr::Gfx
{
struct tShadowConstantInput
{
    bool mPoint = false;
    const tCamera* mCameras = nullptr;
    u32 mCameraCount = 0;
    // The side of the light kind's shadow map in texels.
    u32 mResolution = 0;
    u32 mScreenMaxLayers = 4;
    f32 mDepthBiases[4] = {};
    // The cascade depths (directional lights).
    f32 mViewPlaneSizes[4] = {};
    // The light's own shadow amount (intensity times fade).
    f32 mOwnAmount = 0.0f;
};

// The layers a light renders: at most its cameras, the target's layers and the screen's maximum.
inline u32 fShadowLayerCount(u32 cameras, u32 targetLayers, u32 screenMax) noexcept
{
    u32 n = cameras < targetLayers ? cameras : targetLayers;
    return n < screenMax ? n : screenMax;
}

// Writes the shadow fields of a pass: resolution, layer count, the four depth biases, each
// layer's world-to-clip matrix and projection, the cascades' depth ranges and the shadow
// parameters: (amount, end of cascade 0, 1, 2) for a directional light, 1000000 past its last
// cascade; (amount, near plane, far plane, unchanged) for a point light.
void fFillShadowConstants(tPassContext& pass, const tShadowConstantInput& input);

// The viewport of a fitted cascade within its layer, as fractions of the layer: the centred
// extents part of the stable size.
Math::tRect fCascadeViewport(const Math::tVec2f& extents, f32 size) noexcept;

// Files a shadow caster (at depth 0, full scale).
void fAddShadowCaster(tRenderableLists& lists, const tRenderRecord& record);
} // namespace Ekr::Gfx
