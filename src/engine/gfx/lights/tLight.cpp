/*
 * Implements the colour table and cone set-up of a light and makes both reachable from scripts and
 * from the type descriptions. Script colour calls pass through two readers that validate the
 * arguments and raise the script error themselves, so the bound functions only have to return
 * SQ_ERROR. A light is changed only after its arguments have been accepted. The exporter has to be
 * registered before the script VM binds the engine's classes.
 */
#include "engine/gfx/lights/tLight.hpp"

#include "engine/script/ScriptThunks.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
void tLight::fSetColor(u32 type, const Math::tVec4f& color) noexcept
{
    if (type < cColorTypeCount)
    {
        mColors[type] = color;
    }
}

Math::tVec4f tLight::fGetColor(u32 type) const noexcept
{
    return type < cColorTypeCount ? mColors[type] : Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void tLight::fSetColors(const Math::tVec3f& front, const Math::tVec3f& ambient) noexcept
{
    mColors[cColorTypeFront] = Math::tVec4f(front.x, front.y, front.z, 1.0f);
    mColors[cColorTypeAmbient] = Math::tVec4f(ambient.x, ambient.y, ambient.z, 1.0f);
}

namespace
{
// The cosine of an angle in degrees capped at 180, worked in double precision from the
// single-precision degree-to-radian factor.
f32 fConeCosine(f32 degrees) noexcept
{
    constexpr f32 cDegreesToRadians = 0.0174532924f;
    // Past 180 degrees the cosine would rise again: 270 would give about 0 and narrow the cone,
    // where the cap gives -1. Only the upper end is limited.
    const f32 capped = std::min(degrees, 180.0f);
    return static_cast<f32>(std::cos(static_cast<f64>(capped * cDegreesToRadians)));
}
} // namespace

void tLight::fSetTypePoint(const Math::tVec2f& radii, const Math::tVec2f& angles) noexcept
{
    mLightType = cLightTypePoint;
    mRadii = radii;
    mCone.x = fConeCosine(angles.x);
    // Angles (30, 15) store about 0.866 and 0.707, the cosines of 30 and 45 degrees. For (170, 20)
    // the sum of 190 is capped and stores -1.
    mCone.y = fConeCosine(angles.x + angles.y);
}

bool fReadScriptColorType(SQVM* vm, s64 slot, u32& type) noexcept
{
    SQInteger value = -1;
    // Floats are handled apart from other values: 1.9 becomes 1, -0.5 becomes 0 and is accepted,
    // and NaN fails both comparisons and ends up as -1.
    if (sq_gettype(vm, slot) == OT_FLOAT)
    {
        SQFloat f = 0.0f;
        sq_getfloat(vm, slot, &f);
        // Truncated towards zero; anything far outside stays invalid without overflowing.
        value = f > -1.0f && f < 16.0f ? static_cast<SQInteger>(f) : -1;
    }
    else if (SQ_FAILED(sq_getinteger(vm, slot, &value)))
    {
        // Sends a failed read into the same error as a number out of range.
        value = -1;
    }
    // Tested at full width before narrowing to u32; a value of 2^32 would otherwise wrap to 0 and
    // pass as the front colour.
    if (value < 0 || value >= static_cast<SQInteger>(tLight::cColorTypeCount))
    {
        sq_throwerror(vm, "the colour type is neither COLOR_TYPE_FRONT nor COLOR_TYPE_AMBIENT");
        return false;
    }
    type = static_cast<u32>(value);
    return true;
}

bool fReadScriptColorArgs(SQVM* vm, u32& type, Math::tVec4f& color) noexcept
{
    // Slot 1 holds the object the script function was called on, so arguments start at 2. When the
    // colour is then rejected, `type` has already been written but `color` has not.
    if (!fReadScriptColorType(vm, 2, type))
    {
        return false;
    }
    const Math::tVec4f* value = fScriptInstancePointer<Math::tVec4f>(vm, 3);
    if (value == nullptr)
    {
        sq_throwerror(vm, "the colour is not a Vec4");
        return false;
    }
    color = *value;
    return true;
}

namespace
{
SQInteger fScriptSetColor(HSQUIRRELVM vm)
{
    tLight* light = fScriptThis<tLight>(vm);
    u32 type = 0;
    Math::tVec4f color;
    if (light == nullptr || !fReadScriptColorArgs(vm, type, color))
    {
        return SQ_ERROR;
    }
    light->fSetColor(type, color);
    return 0;
}

SQInteger fScriptGetColor(HSQUIRRELVM vm)
{
    const tLight* light = fScriptThis<tLight>(vm);
    u32 type = 0;
    if (light == nullptr || !fReadScriptColorType(vm, 2, type))
    {
        return SQ_ERROR;
    }
    // The colour is returned by value, so a script that edits the result does not change the
    // light; SetColor is needed for that.
    fPushScriptCopy(vm, light->fGetColor(type));
    return 1;
}
} // namespace

void tLight::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("LightDesc", tScriptClass<tLight>(vm.fVm())
                                           .fSquirrelFunc("SetColor", &fScriptSetColor)
                                           .fSquirrelFunc("GetColor", &fScriptGetColor)
                                           .fFunc("SetTypePoint", &tLight::fSetTypePoint)
                                           .fFunc("GetRadii", &tLight::fGetRadii));
    vm.fConstTable()
        .fConst("COLOR_TYPE_FRONT", static_cast<s32>(cColorTypeFront))
        .fConst("COLOR_TYPE_AMBIENT", static_cast<s32>(cColorTypeAmbient));
}

void fRegisterLightDescScriptExporter() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportLightDesc, &tLight::fExportScriptInterface);
}
} // namespace Ekr::Gfx

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<Gfx::tLight>::fDescriptor()
{
    using T = Gfx::tLight;
    // An empty entry ends each table, so this one lists no bases. A field added to the light needs
    // its own entry in the member table to be described.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mColors, "tFixedArray<Math::tVec4f,cColorTypeCount>"),
        EKR_RTTI_MEMBER(T, mRadii, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mCone, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mLightType, "tEnum<tLightType,u32>"),
        {}};
    return fBuildClassDescriptor<T>("tLight", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}
} // namespace Ekr::Rtti
