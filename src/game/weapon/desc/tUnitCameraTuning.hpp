#pragma once

// The camera tuning a weapon gives the unit camera of the player who uses it: how far the view
// turns and pitches, the zoom pair and the tail values. Angles are in radians. The weapons table
// gives it as two lists of five angles in degrees (a0..a4, each block becoming (a1, a0),
// (a2, a0), (a3, 0), (a4, 0)), a vector for the fourth pair and the tail columns.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <array>

namespace Gav
{
struct tUnitCameraTuning
{
    using tBlock = std::array<Ekr::Math::tVec2f, 4>;

    // Five angles in degrees as a block of four pairs in radians.
    static tBlock fBlockFromDegrees(const std::array<Ekr::f32, 5>& angles) noexcept;
    static tBlock fDefaultBlock() noexcept;

    tBlock mFirstBlock = fDefaultBlock();
    tBlock mSecondBlock = fDefaultBlock();
    Ekr::Math::tVec2f mThirdPair{0.0f, 0.0f};
    Ekr::Math::tVec2f mFourthPair{0.0f, 0.0f};
    Ekr::Math::tVec4f mTailAngles;
    Ekr::f32 mTailValue = 0.125f;
    Ekr::u32 mTailCount = 0;

    tUnitCameraTuning() noexcept;
};
} // namespace Gav
