#pragma once

// Conversions between rotations and three Euler angles (first, second, third) in radians for the
// twelve axis orders of a static frame, as inverse kinematics and the vehicle camera use them.
//
// The order code packs bit 0: the last axis repeats the first (X-Y-X); bit 1: odd axis order;
// bits 2-3: the first axis (0 X, 1 Y, 2 Z, 3 counts as X). Only bits 0 to 3 are read:
// 0 XYZ, 1 XYX, 2 XZY, 3 XZX, 4 YZX, 5 YZY, 6 YXZ, 7 YXY, 8 ZXY, 9 ZXZ, 10 ZYX, 11 ZYZ.

#include "engine/math/tQuaternion.hpp"

namespace Ekr::Math
{
// The rotation part of the result holds the angles' rotation; its translation is zero.
tMat3f fMatrixFromEuler(const tVec3f& angles, u32 order) noexcept;
// Reads the rotation part. When the middle axis is within `threshold` of gimbal lock, the first
// angle is 0 and the whole remaining rotation goes on the third.
tVec3f fEulerFromMatrix(const tMat3f& rotation, u32 order, f32 threshold) noexcept;
tVec3f fEulerFromQuat(const tQuatf& rotation, u32 order) noexcept;
tQuatf fQuatFromEuler(const tVec3f& angles, u32 order) noexcept;
// The rotation with each of its angles in that order clamped into [minimum, maximum]: the
// smaller of the angle and the maximum, then the larger of that and the minimum.
tQuatf fClampEuler(const tQuatf& rotation, u32 order, const tVec3f& minimum, const tVec3f& maximum) noexcept;
} // namespace Ekr::Math
