#pragma once

// The target callback that plants a character's feet (channel 0 the left foot, 1 the right).
// For each foot it casts a ray down through the scene's spatial sets around the animated ankle,
// builds a ground frame at the hit (Y along the ground normal, X the foot's X axis laid onto the
// ground), keeps per-foot lock states, smooths the ground target over steps and blends it with
// the animated foot by a weight that grows while there is ground. Its owner switches it on while
// the character stands (locking both feet) and off while it moves (releasing the locks after a
// second).
//
// Per foot, the state: detecting (rays make targets, no lock), locking (a reached target takes
// the primary lock) or free (the first ray makes no target, no second ray); the lock: none,
// primary (a first-ray hit while locking and reached) or secondary (a hit of the second ray,
// cast from between the foot and the chain root when the first one misses).

#include "engine/anim/ik/tIKCallback.hpp"
#include "engine/anim/tracks/tBlendSpring.hpp"
#include "engine/math/tPRSXform.hpp"

namespace Ekr
{
class tLogic;

namespace IK
{
class tCharacterLegTargets : public tIKCallback
{
public:
    enum tLegState : u16
    {
        cDetecting = 0,
        cLocking = 1,
        cFree = 2,
    };
    enum tLegLock : u16
    {
        cNoLock = 0,
        cPrimaryLock = 1,
        cSecondaryLock = 2,
    };
    static constexpr s32 cLeftFoot = 0;
    static constexpr s32 cRightFoot = 1;

    // The owner (not counted) gives the entity whose frame the targets live in and the scene
    // graph the rays search. Rays skip entities with a tag of `excludeTags` and those with no tag
    // of `requireTags`.
    tCharacterLegTargets(tLogic* owner, u32 excludeTags, u32 requireTags, bool holdLocks);

    // Called every frame by the owner. Switching on sets both feet locking; switching off
    // starts the release timer.
    void fSetEnabled(bool on) noexcept;
    void fComputeTarget(tIKCallbackArgs& args) override;
    void fDebugText(std::ostream& out, u32 indent, s32 channel) const override;

    f32 mRayLength = 0.0f;
    f32 mFootHeight = 0.0f;
    f32 mExtraRay = 0.0f;

    bool fEnabled() const noexcept { return mEnabled; }
    u16 fLegState(s32 leg) const noexcept { return mLegState[leg & 1]; }
    u16 fLegLock(s32 leg) const noexcept { return mLegLock[leg & 1]; }
    void fSetLegState(s32 leg, u16 state) noexcept { mLegState[leg & 1] = state; }
    const Math::tPRSXformf& fGroundTarget(s32 leg) const noexcept { return mGroundTarget[leg & 1]; }
    f32 fTargetBlend(s32 leg) const noexcept { return mTargetBlend[leg & 1].mValue; }
    bool fReleaseTimerOn() const noexcept { return mReleaseTimerOn; }

private:
    struct tHit
    {
        f32 mFraction;
        Math::tVec3f mNormal;
    };
    // The nearest hit of the world-space segment, fraction 1e10 when none.
    tHit fCastRay(const Math::tVec3f& origin, const Math::tVec3f& delta) const;
    Math::tMat3f fGroundFrame(const Math::tMat3f& world, const Math::tMat3f& target,
                              const Math::tVec3f& normal, const Math::tVec3f& point) const noexcept;
    void fStoreGroundTarget(u32 leg, const Math::tMat3f& frame) noexcept;

    u32 mExcludeTags;
    u32 mRequireTags;
    tLogic* mOwner;
    bool mEnabled = false;
    bool mWasEnabled = false;
    bool mHoldLocks;
    bool mReleaseTimerOn = false;
    f32 mReleaseTimer = 0.0f;
    u16 mLegState[2] = {cDetecting, cDetecting};
    u16 mLegLock[2] = {cNoLock, cNoLock};
    Math::tPRSXformf mGroundTarget[2] = {Math::tPRSXformf::cIdentity, Math::tPRSXformf::cIdentity};
    Math::tPRSXformf mSmoothedTarget[2] = {Math::tPRSXformf::cIdentity, Math::tPRSXformf::cIdentity};
    tBlendSpring mSecondRayBlend[2] = {{0.0f, 0.3f, 0.3f, 1.0f, 0.0f}, {0.0f, 0.3f, 0.3f, 1.0f, 0.0f}};
    tBlendSpring mTargetBlend[2] = {{0.0f, 0.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}};
};
} // namespace IK
} // namespace Ekr
