/*
 * Builds the one lighting record on first use and binds its rim-light colour and direction to dev
 * variables that refer straight into it.
 */
#include "engine/scene/render/tSceneLightingSettings.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::Gfx
{
namespace
{
constexpr f32 cColorMin[3] = {0.0f, 0.0f, 0.0f};
constexpr f32 cColorMax[3] = {4.0f, 4.0f, 4.0f};
constexpr f32 cDirectionMin[3] = {-1.0f, -1.0f, -1.0f};
constexpr f32 cDirectionMax[3] = {1.0f, 1.0f, 1.0f};

// The address of x stands for three consecutive floats, so the vector's components must stay
// contiguous. Calling fInstance here builds the record during static initialisation if nothing
// asked for it earlier.
tDevVarColorRef gRimColor("Renderer_RimLight_Color", &tSceneLightingSettings::fInstance().mRimLightColor.x, 3,
                          cColorMin, cColorMax, false);
tDevVarVec3Ref gRimDirection("Renderer_RimLight_Direction",
                             &tSceneLightingSettings::fInstance().mRimLightDirection.x, cDirectionMin,
                             cDirectionMax, 2);
} // namespace

tSceneLightingSettings& tSceneLightingSettings::fInstance() noexcept
{
    // Never destroyed: dev variables point into it.
    static tSceneLightingSettings* const settings = new tSceneLightingSettings();
    return *settings;
}
} // namespace Ekr::Gfx
