#pragma once

// What the tests of the owner-stepped bodies share.

#include "engine/math/tMatrix3.hpp"

#include <gtest/gtest.h>

namespace Ekr::VehicleTest
{
inline Math::tMat3f fAt(const Math::tVec3f& position)
{
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.fSetTranslation(position);
    return matrix;
}

inline void fExpectNear(const Math::tVec3f& got, const Math::tVec3f& want, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}
} // namespace Ekr::VehicleTest
