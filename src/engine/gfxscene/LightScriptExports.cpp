// The script class "LightEntity" (namespace "Gfx", derived from "Entity"): colours, radii, the
// on switch, shadow casting and the whole description of a light. Every member checks that
// `this` is a light before it touches one.

#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/script/ScriptThunks.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
namespace
{
// A new instance holding the light of an entity instance, or holding nothing for any other
// value.
SQInteger fScriptCast(HSQUIRRELVM vm)
{
    // Squirrel puts the receiver in slot 1, so the value to cast is in slot 2; a call without an
    // argument takes the null path and reads no slot.
    tEntity* entity = sq_gettop(vm) >= 2 ? fScriptInstancePointer<tEntity>(vm, 2) : nullptr;
    fPushScriptInstance<tLightEntity>(vm, entity != nullptr ? fLogicCast<tLightEntity>(entity) : nullptr);
    return 1;
}

SQInteger fScriptGetColor(HSQUIRRELVM vm)
{
    const tLightEntity* light = fScriptThis<tLightEntity>(vm);
    u32 type = 0;
    // The light is tested first, so the colour type is read only for a valid `this`; type is used
    // below only when the read succeeded.
    if (light == nullptr || !fReadScriptColorType(vm, 2, type))
    {
        return SQ_ERROR;
    }
    // The script gets a copy, so changing it leaves the light as it was until the colour is handed
    // back through SetColor.
    fPushScriptCopy(vm, light->fLightDesc().fGetColor(type));
    return 1;
}

SQInteger fScriptSetColor(HSQUIRRELVM vm)
{
    tLightEntity* light = fScriptThis<tLightEntity>(vm);
    u32 type = 0;
    Math::tVec4f color;
    if (light == nullptr || !fReadScriptColorArgs(vm, type, color))
    {
        return SQ_ERROR;
    }
    // The change goes through the light's own setter; returning 0 tells Squirrel that the call has
    // no result.
    light->fSetColor(type, color);
    return 0;
}

// GetRgba and SetRgba are the short form of GetColor and SetColor with the type fixed to the front
// colour.
Math::tVec4f fGetRgba(tLightEntity& light)
{
    return light.fLightDesc().fGetColor(tLight::cColorTypeFront);
}
void fSetRgba(tLightEntity& light, const Math::tVec4f& color)
{
    light.fSetColor(tLight::cColorTypeFront, color);
}
f32 fGetInnerRadius(tLightEntity& light)
{
    return light.fLightDesc().mRadii.x;
}
void fSetInnerRadius(tLightEntity& light, f32 r)
{
    // Pushes the outer radius up when needed, so inner never exceeds outer: from radii (2, 5), 3
    // gives (3, 5) and 8 gives (8, 8).
    light.fSetRadii(r, std::max(light.fLightDesc().mRadii.y, r));
}
f32 fGetOuterRadius(tLightEntity& light)
{
    return light.fLightDesc().mRadii.y;
}
void fSetOuterRadius(tLightEntity& light, f32 r)
{
    // Pulls the inner radius down with it: from radii (2, 5), 9 gives (2, 9) and 1 gives (1, 1).
    light.fSetRadii(std::min(light.fLightDesc().mRadii.x, r), r);
}
void fLightSetRadii(tLightEntity& light, const Math::tVec2f& radii)
{
    // Passes the pair on as given; the ordering that the two single setters keep is not applied
    // here.
    light.fSetRadii(radii.x, radii.y);
}
bool fGetOn(tLightEntity& light)
{
    return light.fOn();
}
void fLightSetOn(tLightEntity& light, bool on)
{
    light.fSetOn(on);
}
s32 fGetCastsShadow(tLightEntity& light)
{
    return light.fCastsShadowsByte();
}
void fSetCastsShadow(tLightEntity& light, s32 value)
{
    // Keeps the low eight bits only: 256 passes 0, and -1 passes 255.
    light.fSetCastsShadowsByte(static_cast<u8>(value & 0xFF));
}
void fLightSetLightDesc(tLightEntity& light, const tLight& desc)
{
    light.fSetLightDesc(desc);
}
} // namespace

void tLightEntity::fExportScriptInterface(tScriptVm& vm)
{
    // Members bound with fSquirrelFunc read their arguments from the VM stack themselves; those
    // bound with fFunc and fProp are plain typed functions taking the light first.
    vm.fNamespace("Gfx").fBind(
        "LightEntity",
        tScriptDerivedClass<tLightEntity, tEntity, tScriptNoConstructor<tLightEntity>>(vm.fVm())
            .fSquirrelFunc("Cast", &fScriptCast)
            .fSquirrelFunc("GetColor", &fScriptGetColor)
            .fFunc("GetRgba", &fGetRgba)
            .fFunc("SetRgba", &fSetRgba)
            .fFunc("GetInnerRadius", &fGetInnerRadius)
            .fFunc("SetInnerRadius", &fSetInnerRadius)
            .fFunc("GetOuterRadius", &fGetOuterRadius)
            .fFunc("SetOuterRadius", &fSetOuterRadius)
            .fFunc("SetRadii", &fLightSetRadii)
            .fSquirrelFunc("SetColor", &fScriptSetColor)
            .fProp("On", &fGetOn, &fLightSetOn)
            .fProp("CastsShadow", &fGetCastsShadow, &fSetCastsShadow)
            .fFunc("SetLightDesc", &fLightSetLightDesc));
}

void fRegisterLightMaker() noexcept
{
    tEntity::fSetLightMaker([](const Math::tMat3f& placement, const char* name)
                            { return tRefCounterPtr<tEntity>(new tLightEntity(placement, tLight(), name)); });
    fSetLightScriptObjectMaker(
        [](tEntity* light)
        {
            // A null entity, an entity that is no light and a missing current VM each give an
            // empty script object.
            tLightEntity* const cast = light != nullptr ? fLogicCast<tLightEntity>(light) : nullptr;
            HSQUIRRELVM vm = fCurrentScriptVm();
            return cast != nullptr && vm != nullptr ? fMakeScriptInstance<tLightEntity>(vm, cast)
                                                    : tScriptObject();
        });
}

void fRegisterLightScriptExporter() noexcept
{
    // Only stores the function; the class is bound when the exporter runs.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportLightEntity, &tLightEntity::fExportScriptInterface);
}
} // namespace Ekr::Gfx
