/*
 * Turns a light description and its placement into the record the shaders read, and owns the
 * settings object that all callers share. fFillLightParams reads those settings and the
 * inner-radius variables at the time of the call, so a change shows in the next record filled, not
 * in earlier ones. One scale, from the placement's longest axis, applies to both radii.
 */
#include "engine/gfx/lights/LightParams.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gClampInnerRadiusEnable("Renderer_HackClampLightInnerRadiusEnable", false);
tDevVarFloat gClampInnerRadius("Renderer_HackClampLightInnerRadius", 0.0f, 0.0f, 1000.0f, 2);
} // namespace

tLightProjectSettings& tLightProjectSettings::fInstance() noexcept
{
    static tLightProjectSettings settings;
    return settings;
}

f32 fLargestAxisScale(const Math::tMat3f& objectToWorld) noexcept
{
    return std::max({objectToWorld.fXAxis().fLength(), objectToWorld.fYAxis().fLength(),
                     objectToWorld.fZAxis().fLength()});
}

void fFillLightParams(tLightParams& out, const tLight& light, const Math::tMat3f& objectToWorld,
                      const Math::tVec3f& reference) noexcept
{
    const bool point = light.fIsPoint();
    const f32 directionalFlag = light.fIsDirectional() ? 1.0f : 0.0f;
    const f32 pointFlag = point ? 1.0f : 0.0f;
    const tLightProjectSettings& project = tLightProjectSettings::fInstance();
    const f32 size = (point ? project.mPointLightSizeMultiplier : 1.0f) * fLargestAxisScale(objectToWorld);
    const f32 intensity = point ? project.mPointLightIntensityMultiplier : 1.0f;

    f32 inner = light.mRadii.x * size;
    if (gClampInnerRadiusEnable)
    {
        inner = std::min(inner, gClampInnerRadius.fValue());
    }
    const f32 outer = light.mRadii.y * size;
    const f32 c0 = light.mCone.x;
    // The small constants keep the divisor and the gap between the two cone values above zero.
    // Radii 2 and 6 at size 1 give 1 / (6 - 2) = 0.25.
    out.mAttenuation = Math::tVec4f(outer, 1.0f / std::max(outer - inner, 0.0001f), c0,
                                    std::min(light.mCone.y, c0 - 0.0001f));

    const Math::tVec3f z = objectToWorld.fZAxis();
    const f32 length = z.fLength();
    // A NaN length fails the first test and an infinite one the second, so both end as a zero
    // direction.
    const Math::tVec3f d =
        length > 0.0f && std::isfinite(length) ? z / length : Math::tVec3f(0.0f, 0.0f, 0.0f);
    out.mDirection = Math::tVec4f(-d.x, -d.y, -d.z, directionalFlag);
    const Math::tVec3f p = objectToWorld.fTranslation() - reference;
    out.mPosition = Math::tVec4f(p.x, p.y, p.z, pointFlag);
    // The flag clears all four ambient components of a light that is not directional; intensity
    // scales the fourth component too.
    out.mColorAmbient = light.mColors[tLight::cColorTypeAmbient] * (directionalFlag * intensity);
    out.mColorFront = light.mColors[tLight::cColorTypeFront] * intensity;
}
} // namespace Ekr::Gfx
