/*
 * Blends whole poses by running one operation on the root and then on each pair of bones. fBlend
 * and fBlendAdditive differ only in the operation they hand to fEachTransform. The remaining
 * methods prepare a pose: set to the identity, sized for a number of bones, or given another
 * pose's bones.
 */
#include "engine/anim/tracks/tPose.hpp"

#include <cmath>

namespace Ekr::Anim
{
namespace
{
constexpr f32 cUndrivenTolerance = 0.00001f;

void fBlendWeighted(Math::tPRSXformf& destination, const Math::tPRSXformf& source, f32 t) noexcept
{
    // An all-zero rotation has no direction to turn towards; the source's position and scale are
    // skipped along with it.
    if (!fIsUndriven(source))
    {
        destination = Math::tPRSXformf::fBlendSlerp(destination, source, t);
    }
}

void fBlendAdded(Math::tPRSXformf& destination, const Math::tPRSXformf& source, f32 t) noexcept
{
    destination.mPosition = destination.mPosition + source.mPosition * t;
    destination.mRotation = destination.mRotation * source.mRotation;
    // The weight is an exponent: a source scale of 4 at t 0.5 multiplies by 2, and t 0 multiplies
    // by 1.
    destination.mScale = Math::tVec3f(destination.mScale.x * std::pow(source.mScale.x, t),
                                      destination.mScale.y * std::pow(source.mScale.y, t),
                                      destination.mScale.z * std::pow(source.mScale.z, t));
}
// The root, and the bones when both poses have as many.
template <typename tOp>
void fEachTransform(tPose& pose, const tPose& source, tOp&& op)
{
    op(pose.mRoot, source.mRoot);
    if (source.mBones.fCount() != pose.mBones.fCount())
    {
        return;
    }
    for (u32 i = 0; i < pose.mBones.fCount(); ++i)
    {
        op(pose.mBones[i], source.mBones[i]);
    }
}
} // namespace

bool fIsUndriven(const Math::tPRSXformf& xform) noexcept
{
    // A unit quaternion has at least one component of size 0.5 or more, so a real rotation is
    // never taken for the mark.
    const Math::tQuatf& q = xform.mRotation;
    return std::fabs(q.x) <= cUndrivenTolerance && std::fabs(q.y) <= cUndrivenTolerance &&
           std::fabs(q.z) <= cUndrivenTolerance && std::fabs(q.w) <= cUndrivenTolerance;
}

void tPose::fSetIdentity() noexcept
{
    mRoot = Math::tPRSXformf::cIdentity;
    for (Math::tPRSXformf& bone : mBones)
    {
        bone = Math::tPRSXformf::cIdentity;
    }
}

void tPose::fResetToIdentity(u32 boneCount)
{
    if (mBones.fCount() != boneCount)
    {
        mBones.fDeleteArray();
        mBones.fResize(boneCount);
    }
    // Needed even when the count matches, as the bones still hold their former values.
    fSetIdentity();
}

void tPose::fAssignBones(const tPose& source)
{
    // Without this test the array would be refilled from its own storage. mRoot is not copied in
    // either case.
    if (&source != this)
    {
        mBones.fAssign(source.mBones.begin(), source.mBones.fCount());
    }
}

void tPose::fBlend(const tPose& source, f32 t)
{
    fEachTransform(*this, source,
                   [t](Math::tPRSXformf& to, const Math::tPRSXformf& from) { fBlendWeighted(to, from, t); });
}

void tPose::fBlendAdditive(const tPose& source, f32 t)
{
    fEachTransform(*this, source,
                   [t](Math::tPRSXformf& to, const Math::tPRSXformf& from) { fBlendAdded(to, from, t); });
}
} // namespace Ekr::Anim
