#pragma once

// The plain description of one light: its front and ambient colours, its inner and outer radii,
// the cosines of its inner and outer cone and its type. It is stored in place inside light
// definitions of scene files (52 bytes), copied into every light entity and handed to scripts
// as the value class "LightDesc".

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/rtti/tDescribe.hpp"

struct SQVM;

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Ekr::Gfx
{
struct tLight
{
    enum tColorType : u32
    {
        cColorTypeFront = 0,
        cColorTypeAmbient = 1,
        cColorTypeCount = 2,
    };
    enum tLightType : u32
    {
        cLightTypeDirectional = 0,
        cLightTypePoint = 1,
    };

    Math::tVec4f mColors[cColorTypeCount] = {Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f),
                                             Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f)};
    // x: inner radius, y: outer radius.
    Math::tVec2f mRadii{0.0f, 0.0f};
    // The cosines of the inner and the outer cone angle.
    Math::tVec2f mCone{0.0f, 0.0f};
    u32 mLightType = cLightTypeDirectional;

    static bool fIsColorType(s32 type) noexcept
    {
        return type >= 0 && type < static_cast<s32>(cColorTypeCount);
    }

    void fCopy(const tLight& source) noexcept { *this = source; }
    // A colour type outside the table changes nothing and reads as zero.
    void fSetColor(u32 type, const Math::tVec4f& color) noexcept;
    Math::tVec4f fGetColor(u32 type) const noexcept;
    const Math::tVec2f& fGetRadii() const noexcept { return mRadii; }
    // Front and ambient colours with alpha 1; the rest is kept.
    void fSetColors(const Math::tVec3f& front, const Math::tVec3f& ambient) noexcept;
    void fSetDirectional(const Math::tVec3f& front, const Math::tVec3f& ambient) noexcept
    {
        mLightType = cLightTypeDirectional;
        fSetColors(front, ambient);
    }
    void fSetTypeDirectional() noexcept { mLightType = cLightTypeDirectional; }
    // A point light with the radii as given (no ordering) and a cone from two angles in
    // degrees: the inner angle and what the outer one adds to it, each capped at 180 (so 180
    // and more mean no cone limit).
    void fSetTypePoint(const Math::tVec2f& radii, const Math::tVec2f& angles) noexcept;

    bool fIsPoint() const noexcept { return mLightType == cLightTypePoint; }
    bool fIsDirectional() const noexcept { return mLightType == cLightTypeDirectional; }

    // The value class "LightDesc" and the constants COLOR_TYPE_FRONT and COLOR_TYPE_AMBIENT; a
    // colour type other than those two raises a script error and changes nothing.
    static void fExportScriptInterface(tScriptVm& vm);
};

static_assert(sizeof(tLight) == 52 && alignof(tLight) == 4);
static_assert(offsetof(tLight, mRadii) == 32 && offsetof(tLight, mCone) == 40 &&
              offsetof(tLight, mLightType) == 48);

// The colour type at a slot of a script call (a float is truncated); false, with a script
// error, for one outside the colour table.
bool fReadScriptColorType(SQVM* vm, s64 slot, u32& type) noexcept;
// The colour type at slot 2 and the Vec4 colour at slot 3 of a colour setter; false, with a
// script error, when either is wrong.
bool fReadScriptColorArgs(SQVM* vm, u32& type, Math::tVec4f& color) noexcept;

// Installs the exporter the script VM runs when it binds the engine's classes.
void fRegisterLightDescScriptExporter() noexcept;
} // namespace Ekr::Gfx

EKR_RTTI_DECLARE(Ekr::Gfx::tLight)
