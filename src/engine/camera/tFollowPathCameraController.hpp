#pragma once

// The way-point path camera: flies a viewport's camera along a chain of path points (fly-overs
// and intros). The first point of the chain carries a point logic with one control record per
// point (speed or total time, easing, a pause at the point, a look-at target). The chain
// becomes keys (position, rotation, look distance in the scale's z) joined by uniform
// Catmull-Rom curves, and the camera moves along them at a controlled speed by integrating
// each curve's arc length. The game's path camera creates one, ticks it and takes its tripod;
// the player asks whether it has finished.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tPRSXform.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/user/tCameraController.hpp"

namespace Ekr
{
class tEntity;
class tScriptVm;
class tUser;

// How the camera moves on the segment that starts at the point of that name.
struct tFollowPathCameraControlParams
{
    // The entity it looks at (by name); none keeps the previous point's target.
    tStringPtr mLookAtTarget;
    tStringPtr mWayPointName;
    // Seconds for the segment; used when the speed is not above 0.
    f32 mTotalTime = -1.0f;
    // Units per second.
    f32 mSpeed = 50.0f;
    // Seconds to reach the speed, and of slowing down before a point.
    f32 mEaseIn = 0.2f;
    f32 mEaseOut = 0.2f;
    // Seconds of pause at the point; below 0 the camera stops there for good.
    f32 mDelayAtNode = 0.0f;
};

// The logic on the first point of a chain: its control records.
class tFollowPathCameraPointLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Appends a copy; always true.
    bool fAddControlParams(const tFollowPathCameraControlParams& params);
    const tGrowableArray<tFollowPathCameraControlParams>& fControlParams() const noexcept { return mParams; }

private:
    tGrowableArray<tFollowPathCameraControlParams> mParams;
};

struct tFollowPathCameraNode
{
    // The straight distance to the next point's position; 0 for the last point.
    f32 mSegmentLength = 0.0f;
    // The scale's z carries the look distance.
    Math::tPRSXformf mKey = Math::tPRSXformf::cIdentity;
    tRefCounterPtr<tPathEntity> mPoint;
};

struct tFollowPathCameraPath
{
    tFollowPathCameraControlParams mCurrent;
    bool mHasCurrent = false;
    tGrowableArray<tFollowPathCameraControlParams> mControlParams;
    tGrowableArray<tFollowPathCameraNode> mNodes;
};

// Asked on every update whether the path should end at once.
class tFollowPathCameraSkipCondition : public tRefCounter
{
public:
    virtual bool fShouldSkip() = 0;
};

class tFollowPathCameraController : public tCameraController
{
public:
    // The stretch of game time one move of the camera takes: a frame moves it as many whole
    // moves as its time holds, carrying the rest to the next frame.
    static constexpr f32 cLongestMove = 1.0f / 120.0f;
    // Called after each node's control record is loaded and on every update once the path has
    // ended.
    using tCallback = void (*)(void* userData, tFollowPathCameraController& controller);

    static u32 fClassId() noexcept;

    // Fills the path from the chain that starts at `first`, following each point's first next
    // point; look-at targets are searched below `root`. Nothing happens when the first point
    // carries no point logic. A chain that comes back to one of its points ends there.
    static void fBuildPath(tFollowPathCameraPath& path, tEntity& root, tPathEntity& first);

    // Drives the user's viewport with the lens; the path is copied. The camera starts at the
    // path's first key (at the default tripod on a path of fewer than two points), and the
    // first node's record is loaded.
    tFollowPathCameraController(const tStringPtr& name, tUser& user, const Gfx::tLens& lens,
                                const tFollowPathCameraPath& path, tCallback callback, void* userData);
    // The same over a viewport, with the user when there is one.
    tFollowPathCameraController(const tStringPtr& name, Gfx::tViewport* viewport, tUser* user,
                                const Gfx::tLens& lens, const tFollowPathCameraPath& path, tCallback callback,
                                void* userData);

    tCameraController* fQueryDerived(u32 classId) noexcept override;
    // `fTickAndApply`.
    void fOnTick(f32 dt) override;

    void fTickAndApply(f32 dt);
    // Moves along the path without touching the viewport.
    const Gfx::tTripod& fTick(f32 dt);
    void fApplyToViewport();
    void fUpdate(f32 dt);

    bool fIsPathFinished() const noexcept;
    // The point of the current segment's node; null past the last node.
    tStringPtr fCurrentPointName() const;
    // 1 past the last node.
    f32 fCurrentSegmentLength() const noexcept;
    void fAddSkipCondition(tFollowPathCameraSkipCondition* condition);

    // The key of segment `segment` (between its node and the next) at parameter t.
    Math::tPRSXformf fKeyAt(u32 segment, f32 t) const noexcept;
    // Puts the camera at the key; the distance the eye moved.
    f32 fEvaluate(u32 segment, f32 t) noexcept;
    f32 fChordLength(u32 segment, f32 t1, f32 t2) const noexcept;
    f32 fSpeedAt(u32 segment, f32 t) const noexcept;
    // The parameter `distance` further along the curve, integrated in `steps` Runge-Kutta steps;
    // at most 1.
    f32 fAdvanceByDistance(u32 segment, f32 t, f32 distance, u32 steps) const noexcept;

    const Gfx::tTripod& fTripod() const noexcept { return mTripod; }
    const tFollowPathCameraPath& fPath() const noexcept { return mPath; }
    const Math::tPRSXformf& fKeyBeforeStart() const noexcept { return mBeforeStart; }
    const Math::tPRSXformf& fKeyAfterEnd() const noexcept { return mAfterEnd; }
    u32 fSegmentIndex() const noexcept { return mSegment; }
    f32 fTimeAtSegment() const noexcept { return mTimeAtSegment; }
    f32 fSplineT() const noexcept { return mT; }
    f32 fCurrentSpeed() const noexcept { return mSpeed; }
    bool fSkipped() const noexcept { return mSkipped; }
    const tStringPtr& fName() const noexcept { return mName; }

    // "FollowPathCameraControlParams" and "FollowPathCameraPointLogic".
    static void fExportScriptInterface(tScriptVm& vm);
    static void fRegisterScriptExporter() noexcept;

private:
    void fLoadNodeParams();
    void fCallBack();

    tCallback mCallback;
    void* mUserData;
    tFollowPathCameraPath mPath;
    Math::tPRSXformf mBeforeStart = Math::tPRSXformf::cIdentity;
    Math::tPRSXformf mAfterEnd = Math::tPRSXformf::cIdentity;
    u32 mSegment = 0;
    f32 mTimeAtSegment = 0.0f;
    // The part of the last frames' time shorter than a move, which the next frame's moves take.
    f32 mCarriedTime = 0.0f;
    f32 mT = 0.0f;
    f32 mSpeed = 0.0f;
    bool mSkipped = false;
    tStringPtr mName;
    tGrowableArray<tRefCounterPtr<tFollowPathCameraSkipCondition>> mSkipConditions;
    Gfx::tTripod mTripod;
};
} // namespace Ekr
