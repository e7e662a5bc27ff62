#pragma once

// The shape of a pile of unit boxes, from the boxes' poses alone, so that a test and the
// comparison with another engine judge a pile alike.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ekr::PhysicsTest
{
// Unit boxes poured from a point: one let go every `cStepsApart` steps, at rest, with its centre
// 1 m above the pile's top (the highest box centre + 0.5) within 0.1 m of the vertical through
// x = z = 0, turned by up to 0.3 rad about an axis at random; then `cSettleSteps` more steps.
struct tPour
{
    static constexpr u32 cBoxes = 240;
    static constexpr u32 cStepsApart = 4;
    static constexpr u32 cSettleSteps = 450;
    static constexpr u32 cSteps = cBoxes * cStepsApart + cSettleSteps;

    // Whether a box is let go before the step.
    static bool fPoursAt(u32 step) noexcept { return step % cStepsApart == 0 && step / cStepsApart < cBoxes; }
    // The next box's pose, over a pile whose highest box centre is at `highest`.
    Math::tMat3f fNextPose(f32 highest)
    {
        const Math::tVec3f axis =
            Math::tVec3f(mRandom.fFloat(-1.f, 1.f), mRandom.fFloat(-1.f, 1.f), mRandom.fFloat(-1.f, 1.f))
                .fNormalizeSafe();
        const Math::tVec3f at(mRandom.fFloat(-0.1f, 0.1f), highest + 1.5f, mRandom.fFloat(-0.1f, 0.1f));
        return Math::tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, mRandom.fFloat(0.f, 0.3f))), at);
    }

    explicit tPour(u32 seed) noexcept : mRandom(seed) {}

    tRandom mRandom;
};

// The slope of a pile's flank in degrees, measured about the vertical through x = z = 0 as the
// outline of a granular pile is: the boxes in layers one box high (by their centres), the
// outline of a layer the radius within which nine in ten of its boxes lie (the tenth farthest out
// are boxes that tumbled past the flank alone), and a straight line fitted by least squares
// through the outlines of the layers from the second (the first holds the boxes that ran out over
// the ground) up to the last with at least `cLeast` boxes (above it lies the cap). -1 when fewer
// than two layers qualify.
inline f32 fPileFlankDegrees(const std::vector<Math::tMat3f>& poses)
{
    constexpr u32 cLeast = 5;
    std::vector<f64> heights;
    std::vector<f64> outlines;
    for (u32 layer = 1;; ++layer)
    {
        std::vector<f32> radii;
        for (const Math::tMat3f& pose : poses)
        {
            const Math::tVec3f at = pose.fTranslation();
            if (at.y >= static_cast<f32>(layer) && at.y < static_cast<f32>(layer + 1))
            {
                radii.push_back(std::sqrt(at.x * at.x + at.z * at.z));
            }
        }
        if (radii.size() < cLeast)
        {
            break;
        }
        std::sort(radii.begin(), radii.end());
        heights.push_back(layer + 0.5);
        outlines.push_back(radii[(radii.size() * 9 - 1) / 10]);
    }
    const f64 n = static_cast<f64>(heights.size());
    if (n < 2.0)
    {
        return -1.f;
    }
    f64 h = 0.0, r = 0.0, hh = 0.0, hr = 0.0;
    for (u32 i = 0; i < heights.size(); ++i)
    {
        h += heights[i];
        r += outlines[i];
        hh += heights[i] * heights[i];
        hr += heights[i] * outlines[i];
    }
    // The outline's radius against height: r = a + b h, so the flank rises 1 / -b a metre out.
    const f64 b = (n * hr - h * r) / (n * hh - h * h);
    return b < 0.0 ? static_cast<f32>(std::atan(-1.0 / b) * 180.0 / 3.14159265358979) : 90.f;
}
} // namespace Ekr::PhysicsTest
