#pragma once

// One joint of an inverse-kinematics chain, shared by both solvers. A chain is an array of joints
// in chain order: the parent of joint i is joint i - 1, the parent of joint 0 is the chain's
// parent matrix (the model matrix of the bone above the chain). Each joint keeps its reference
// offset from its parent and one solved rotation applied on top of it, so a solve continues from
// the previous frame's result.

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::IK
{
struct tJoint
{
    // mKind flags.
    static constexpr u8 cHinge = 1;
    static constexpr u8 cLimitedBall = 2;
    static constexpr u8 cFixed = 4;
    static constexpr u8 cFreeBall = 8;
    // A limit of this size means an unlimited axis.
    static constexpr f32 cUnlimited = 1e10f;

    tJoint() = default;
    explicit tJoint(const Math::tMat3f& localOffset) noexcept : mLocalOffset(localOffset) {}

    // Sets the kind from the limits: an axis is locked when its limits lie within 1e-5 of each
    // other. One or two free axes make a hinge (turning about Y), three a ball joint (free when
    // every limit is unlimited), none a fixed joint.
    void fClassify() noexcept;
    // The bind rotation taken off (put back on) the matrix's rotation; its position stays.
    void fRemoveBindRotation(Math::tMat3f& matrix) const noexcept;
    void fAddBindRotation(Math::tMat3f& matrix) const noexcept;
    // Bind rotation and its inverse together.
    void fSetBindRotation(const Math::tQuatf& rotation) noexcept;

    u8 mChainIndex = 0;
    u8 mKind = 0;
    u8 mLimitOrder = 0;
    u8 mHingeAxis = 0;
    f32 mLength = 1.0f;
    f32 mLengthSq = 1.0f;
    Math::tMat3f mLocalOffset = Math::tMat3f::cIdentity;
    Math::tVec3f mMinLimits = Math::tVec3f(-cUnlimited, -cUnlimited, -cUnlimited);
    Math::tVec3f mMaxLimits = Math::tVec3f(cUnlimited, cUnlimited, cUnlimited);
    Math::tQuatf mInvBindRotation = Math::tQuatf::cIdentity;
    Math::tQuatf mBindRotation = Math::tQuatf::cIdentity;
    // From the limb's bone frame (segment along +Z, hinge along X) to the joint's own frame.
    Math::tQuatf mBoneFrameRotation = Math::tQuatf::cIdentity;
    Math::tQuatf mSolvedRotation = Math::tQuatf::cIdentity;
    Math::tMat3f mModelMatrix = Math::tMat3f::cIdentity;
};

// The rotation matrix of q with no translation.
Math::tMat3f fRotationMatrix(const Math::tQuatf& q) noexcept;
// The rotation part of the matrix as a unit quaternion; the identity when it has no length.
Math::tQuatf fUnitRotation(const Math::tMat3f& m) noexcept;

struct tAxisAngleBetween
{
    Math::tVec3f mAxis;
    f32 mAngle;
};
// The turn that takes unit direction `from` into unit direction `to`; axis (0, 1, 0) and angle 0
// when they are (anti)parallel within 1e-5.
tAxisAngleBetween fAxisAngleBetween(const Math::tVec3f& from, const Math::tVec3f& to) noexcept;
// The distance between the translations of two matrices.
f32 fTranslationDistance(const Math::tMat3f& a, const Math::tMat3f& b) noexcept;
} // namespace Ekr::IK
