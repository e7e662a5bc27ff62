/*
 * Connects script calls to the engine's lighting settings and device. Registration hands the
 * exporters to the script machine class, and an exporter later binds the functions into the
 * machine it is given. The bound functions keep no state of their own: they write to process-wide
 * objects, so scripts in different machines overwrite each other's values.
 */
#include "engine/gfx/screen/GfxScriptExports.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/lights/tLight.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
void fSetFlatParticleColor(const Math::tVec4f& colour)
{
    Gfx::tSceneLightingSettings::fInstance().mFlatParticleColor = colour;
}

void fSetRimLight(const Math::tVec3f& colour, const Math::tVec3f& direction)
{
    Gfx::tSceneLightingSettings& settings = Gfx::tSceneLightingSettings::fInstance();
    settings.mRimLightColor = colour;
    // Stored as given, neither normalised nor checked for zero; the pass context deals with that
    // when it reads the settings.
    settings.mRimLightDirection = direction;
}

// Untyped parameters let one function serve both fog calls, whether a script passes tables, null
// or numbers.
void fSetFog(const tScriptObject&, const tScriptObject&) {}

void fSetShadows(f32, f32, f32, f32, f32, f32) {}

void fSetPerVertexLighting(s32 value)
{
    if (tDevice* device = tDevice::fInstance().fGetRawPtr())
    {
        // The cast wraps negative values: -1 is stored as 4294967295.
        device->fSetPerVertexLighting(static_cast<u32>(value));
    }
}
} // namespace

void fExportDevicePlatformBase(tScriptVm& vm)
{
    vm.fRootTable().fBind("tDevicePlatformBase",
                          tScriptClass<tDevice, tScriptNoConstructor<tDevice>>(vm.fVm()).fStaticFunc(
                              "SetPerVertexLighting", &fSetPerVertexLighting));
}

void fExportGfxFunctions(tScriptVm& vm)
{
    vm.fNamespace("Gfx")
        .fFunc("SetFlatParticleColor", &fSetFlatParticleColor)
        .fFunc("SetRimLight", &fSetRimLight)
        .fFunc("SetFog", &fSetFog)
        .fFunc("SetVerticalFog", &fSetFog)
        .fFunc("SetShadows", &fSetShadows);
}

void fRegisterGfxScriptExporters() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportGfxFunctions, &fExportGfxFunctions);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportDevicePlatformBase, &fExportDevicePlatformBase);
    Gfx::fRegisterLightDescScriptExporter();
}
} // namespace Ekr
