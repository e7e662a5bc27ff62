/*
 * Converts the camera angles from degrees to radian pairs and supplies the defaults that stand
 * until a weapon row replaces them.
 */
#include "game/weapon/desc/tUnitCameraTuning.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr f32 cTuningDegToRad = 0.0174533f;
}

tUnitCameraTuning::tBlock tUnitCameraTuning::fBlockFromDegrees(const std::array<f32, 5>& a) noexcept
{
    // The first angle is shared as y by the first two pairs; the default 60 gives about 1.047 in
    // both.
    return {Math::tVec2f(a[1] * cTuningDegToRad, a[0] * cTuningDegToRad),
            Math::tVec2f(a[2] * cTuningDegToRad, a[0] * cTuningDegToRad),
            Math::tVec2f(a[3] * cTuningDegToRad, 0.0f), Math::tVec2f(a[4] * cTuningDegToRad, 0.0f)};
}

tUnitCameraTuning::tBlock tUnitCameraTuning::fDefaultBlock() noexcept
{
    return fBlockFromDegrees({60.0f, 80.0f, 360.0f, 240.0f, 200.0f});
}

tUnitCameraTuning::tUnitCameraTuning() noexcept
    : mTailAngles(-1.25f * cTuningDegToRad, 0.0f, 1.25f * cTuningDegToRad, 1.25f * cTuningDegToRad)
{
}
} // namespace Gav
