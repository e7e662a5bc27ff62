/*
 * Stores a rectangle as its four edges, though both filling constructors take a corner and a size.
 */
#pragma once

// A screen-space rectangle, y growing downwards: top is the smaller y, left the smaller x.

#include "engine/math/tVector.hpp"

namespace Ekr::Math
{
struct tRect
{
    f32 mTop = 0.f;
    f32 mLeft = 0.f;
    f32 mBottom = 0.f;
    f32 mRight = 0.f;

    tRect() = default;
    constexpr tRect(const tVec2f& position, const tVec2f& size) noexcept
        : mTop(position.y), mLeft(position.x), mBottom(position.y + size.y), mRight(position.x + size.x)
    {
    }
    // x 10, y 20, width 30, height 40 give right 40 and bottom 60. A negative size is not
    // reordered: right then lies left of mLeft.
    constexpr tRect(f32 x, f32 y, f32 width, f32 height) noexcept
        : mTop(y), mLeft(x), mBottom(y + height), mRight(x + width)
    {
    }

    constexpr tVec2f fTopRight() const noexcept { return tVec2f(mRight, mTop); }
};

static_assert(std::is_standard_layout_v<tRect> && std::is_trivially_copyable_v<tRect>);
// Fixes the order top, left, bottom, right, which differs from the constructors' x, y.
static_assert(sizeof(tRect) == 16 && offsetof(tRect, mTop) == 0 && offsetof(tRect, mLeft) == 4 &&
              offsetof(tRect, mBottom) == 8 && offsetof(tRect, mRight) == 12);
} // namespace Ekr::Math
