// The renderer's dev variables that no renderer code reads yet: the device's debug-layer
// switches (the stand-in device has no debug layer), the shader register budgets, the
// profiling-marker switches, and the lighting, shadow, decal and terrain switches of units
// still to come. They are in the debug menu and take option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

#include <limits>

namespace Ekr::RendererDevVars
{
namespace
{
constexpr f32 cLargest = std::numeric_limits<f32>::max();

// Applying the debug-layer switches again: the stand-in device has no debug layer, so the
// label stays as it is.
void fOnUpdateBreakMode(void*, tDevVarCallbackArgs&) {}

tDevVarBool gDeviceAllowPIX("Renderer_Device_AllowPIX", true);
tDevVarBool gDeviceKeepShaderDebugInfo("Renderer_Device_KeepShaderDebugInfo", true);
tDevVarBool gDeviceDebugRuntimesSpamInfo("Renderer_Device_DebugRuntimes_SpamInfo", false);
tDevVarBool gDeviceDebugRuntimesBreakOnCorrupt("Renderer_Device_DebugRuntimes_BreakOnCorrupt", true);
tDevVarBool gDeviceDebugRuntimesBreakOnError("Renderer_Device_DebugRuntimes_BreakOnError", true);
tDevVarBool gDeviceDebugRuntimesBreakOnWarning("Renderer_Device_DebugRuntimes_BreakOnWarning", false);
tDevVarBool gDeviceDebugRuntimesBreakOnInfo("Renderer_Device_DebugRuntimes_BreakOnInfo", false);
tDevVarCallback gDeviceUpdateBreakMode("Renderer_Device_DebugRuntimes_UpdateBreakMode", "(on default device)",
                                       {nullptr, &fOnUpdateBreakMode});
tDevVarU32 gGPRSShadowMapPS("Renderer_GPRS_ShadowMapPS", 32, 16, 112, 0);
tDevVarU32 gGPRSWorldVS("Renderer_GPRS_WorldVS", 48, 16, 112, 0);
tDevVarU32 gGPRSDeferredVS("Renderer_GPRS_DeferredVS", 17, 16, 112, 0);
tDevVarU32 gGPRSPostProcessVS("Renderer_GPRS_PostProcessVS", 32, 16, 112, 0);
tDevVarBool gDebugShowCutout("Renderer_Debug_ShowCutout", false);
tDevVarBool gDebugPixEnable("Renderer_Debug_Pix_Enable", true);
tDevVarBool gDebugPixDebug("Renderer_Debug_Pix_Debug", false);
tDevVarBool gDebugPixGroupByRenderBatch("Renderer_Debug_Pix_GroupByRenderBatch", false);
tDevVarBool gDebugPixGroupByRenderInstance("Renderer_Debug_Pix_GroupByRenderInstance", false);

// The global tint of particle rendering.
constexpr f32 cParticleColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr f32 cParticleColourMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr f32 cParticleColourMax[4] = {4.0f, 4.0f, 4.0f, 4.0f};
tDevVarColor gParticleColour("Renderer_Particle_Color", cParticleColour, cParticleColourMin,
                             cParticleColourMax, true);

tDevVarBool gShadowsDrawLightPosDir("Renderer_Shadows_DrawLightPosDir", false);
tDevVarBool gDebugDrawLightPositions("Renderer_Debug_DrawLightPositions", false);
tDevVarFloat gDebugDrawLightPositionsInnerOpacity("Renderer_Debug_DrawLightPositionsInnerOpacity", 0.6f, 0.0f,
                                                  1.0f, 2);
tDevVarFloat gDebugDrawLightPositionsOuterOpacity("Renderer_Debug_DrawLightPositionsOuterOpacity", 0.2f, 0.0f,
                                                  1.0f, 2);
tDevVarFloat gDebugZeroSizedObjectSizeOverride("Renderer_Debug_ZeroSizedObjectSizeOverride", 50.0f, 0.0f,
                                               cLargest, 3);
tDevVarU32 gDebugZeroSizedObjectSizeOverrideEnable("Renderer_Debug_ZeroSizedObjectSizeOverrideEnable", 0, 0,
                                                   4294967295u, 0);
tDevVarBool gDebugPixGroupByGeo("Renderer_Debug_Pix_GroupByGeo", false);
tDevVarFloat gScreenSpaceZ("Fui_ScreenSpaceZ", 0.5f, 0.0f, 1.0f, 2);
tDevVarBool gDeferredUseStencil("Renderer_Deferred_UseStencil", true);
tDevVarBool gShadowsPointLightPCF("Renderer_Shadows_PointLightPCF", false);
tDevVarBool gShadowsNormalShadows("Renderer_Shadows_NormalShadows", true);
tDevVarBool gDebugPixShowEveryConstantUpdate("Renderer_Debug_Pix_ShowEveryConstantUpdate", false);
tDevVarBool gDecalShadows("Lod_DecalShadows", true);
tDevVarBool gDecalNormals("Lod_DecalNormals", true);
tDevVarBool gShadowsDepthEpsDecalTwoSidedOverride("Renderer_Shadows_DepthEps_DecalTwoSidedOverride", true);

// The decal unit's two-sided depth epsilon, one bound variable per component.
f32 gDecalTwoSidedDepthEpsilon[4] = {0.001f, 0.001f, 0.001f, 0.001f};
tDevVarFloatRef gDecalTwoSidedX("Renderer_Shadows_DepthEps_DecalTwoSidedX", &gDecalTwoSidedDepthEpsilon[0],
                                0.0f, cLargest, 4);
tDevVarFloatRef gDecalTwoSidedY("Renderer_Shadows_DepthEps_DecalTwoSidedY", &gDecalTwoSidedDepthEpsilon[1],
                                0.0f, cLargest, 4);
tDevVarFloatRef gDecalTwoSidedZ("Renderer_Shadows_DepthEps_DecalTwoSidedZ", &gDecalTwoSidedDepthEpsilon[2],
                                0.0f, cLargest, 4);
tDevVarFloatRef gDecalTwoSidedW("Renderer_Shadows_DepthEps_DecalTwoSidedW", &gDecalTwoSidedDepthEpsilon[3],
                                0.0f, cLargest, 4);

tDevVarBool gTerrainNormals("Lod_TerrainNormals", true);
tDevVarBool gTerrainShadows("Lod_TerrainShadows", true);
} // namespace
} // namespace Ekr::RendererDevVars
