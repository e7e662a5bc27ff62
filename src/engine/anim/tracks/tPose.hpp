#pragma once

// What tracks write: the root transform (the reference frame, which carries the root motion)
// and one transform per skeleton bone, and the two ways one pose is blended into another.
// A rotation of (0, 0, 0, 0) marks a transform that a pose does not drive: the weighted blend
// leaves the destination's transform alone for it.

#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/math/tPRSXform.hpp"

namespace Ekr::Anim
{
class tPose
{
public:
    tPose() noexcept : mRoot(Math::tPRSXformf::cIdentity) {}

    // The root and every bone become the identity.
    void fSetIdentity() noexcept;
    // Sizes the bone array (reallocated only when the count differs) and makes the pose the
    // identity.
    void fResetToIdentity(u32 boneCount);
    // Copies the source's bones (a pose assigned to itself keeps its own).
    void fAssignBones(const tPose& source);

    // Each driven transform of the source blended into this pose by t: the position linearly,
    // the rotation along the shorter arc, the scale geometrically. The bones only when both
    // poses have as many; the root always.
    void fBlend(const tPose& source, f32 t);
    // The source added by t: position + source x t, rotation this x source (t does not enter),
    // scale x source^t per axis. The bones only when both poses have as many.
    void fBlendAdditive(const tPose& source, f32 t);

    u32 fBoneCount() const noexcept { return mBones.fCount(); }

    Math::tPRSXformf mRoot;
    tDynamicArray<Math::tPRSXformf> mBones;
};

// True when every rotation component is within 0.00001 of 0: a transform no pose drives.
bool fIsUndriven(const Math::tPRSXformf& xform) noexcept;
} // namespace Ekr::Anim
