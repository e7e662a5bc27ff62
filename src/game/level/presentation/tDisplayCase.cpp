#include "game/level/presentation/tDisplayCase.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <cmath>
#include <cstdlib>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gModelWidthSeparation("DisplayCase_ModelWidthSeperation", 3.0f);
tDevVarFloat gModelDepthSeparation("DisplayCase_ModelDepthSeperation", 2.0f);
tDevVarFloat gToggleDistanceThreshold("DisplayCase_DisplayModel_ToggleDistanceThreshold", 0.38f);
tDevVarFloat gModelRotation("DisplayCase_ModelRotation", 0.1f);
} // namespace

s32 tDisplayCase::fWrapIndex(s32 index, u32 count) noexcept
{
    if (count == 0)
    {
        return -1;
    }
    const s32 turn = static_cast<s32>(count);
    while (index < 0)
    {
        index += turn;
    }
    while (index >= turn)
    {
        index -= turn;
    }
    return index;
}

Math::tMat3f tDisplayCase::fSlotBase(const Math::tMat3f& anchor, s32 position) noexcept
{
    Math::tMat3f base = anchor;
    Math::tVec3f at = anchor.fTranslation();
    at.x += static_cast<f32>(position) * gModelWidthSeparation.fValue();
    at.z -= static_cast<f32>(std::abs(position)) * gModelDepthSeparation.fValue();
    base.fSetTranslation(at);
    return base;
}

Math::tVec3f tDisplayCase::fGlide(const Math::tVec3f& from, const Math::tVec3f& to, f32 time) noexcept
{
    const Math::tVec3f d = to - from;
    const f32 h = d.fLength();
    if (!(h > cGlideStopDistance))
    {
        return from;
    }
    f32 step = time * cGlideSpeed;
    if (h < 1.0f)
    {
        step *= h * h;
    }
    return from + d * (step / h);
}

bool tDisplayCase::fHasArrived(const Math::tVec3f& at, const Math::tVec3f& target) noexcept
{
    const f32 dx = target.x - at.x;
    const f32 dz = target.z - at.z;
    return std::sqrt(dx * dx + dz * dz) < gToggleDistanceThreshold.fValue();
}

Math::tMat3f tDisplayCase::fSpun(const Math::tMat3f& model, f32 input, bool positive) noexcept
{
    // Half the turn goes into the quaternion's angle, which turns by twice that.
    const f32 half = gModelRotation.fValue() * (positive ? 1.0f : -1.0f) * std::fabs(input) * 0.5f;
    const f32 angle = 2.0f * half;
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    // About the model's own vertical axis: its other two axes turn in their plane.
    const Math::tVec3f x = model.fXAxis();
    const Math::tVec3f z = model.fZAxis();
    Math::tMat3f spun = model;
    spun.fSetXAxis(x * c - z * s);
    spun.fSetZAxis(x * s + z * c);
    return spun;
}
} // namespace Gav
