#pragma once

// A unit's path (script class "UnitPath"). This form holds only what the animation tracks read:
// the entity that follows it, its goal point, its current segment (from where the unit set off
// towards the goal) and the next one, the facing vector the character logic writes (from the
// unit to what it aims at) and the distance tolerance within which the goal counts as reached.

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
struct tUnitPathSegment
{
    Ekr::Math::tVec3f mStart{0.0f, 0.0f, 0.0f};
    // Unit length.
    Ekr::Math::tVec3f mDirection{0.0f, 0.0f, 1.0f};
    Ekr::f32 mLength = 0.0f;
};

class tUnitPath
{
public:
    struct tProjection
    {
        // The nearest point of the path, its distance from the position, and the point the
        // length further along the path.
        Ekr::Math::tVec3f mNearest;
        Ekr::f32 mDistance;
        Ekr::Math::tVec3f mAhead;
    };

    // Projects the position onto the current segment and the next one (ends clamped), takes the
    // nearer projection and goes the length further along the path from it, into the next
    // segment and no further than its end. Without a next segment the point may lie beyond the
    // current segment's end, unless the projection is already at that end.
    tProjection fProjectAhead(const Ekr::Math::tVec3f& position, Ekr::f32 length) const noexcept;

    Ekr::tEntity* fOwnerEntity() const noexcept { return mOwner; }
    const Ekr::Math::tVec3f& fGoalPoint() const noexcept { return mGoalPoint; }
    const Ekr::Math::tVec3f& fFacing() const noexcept { return mFacing; }
    Ekr::f32 fDistanceTolerance() const noexcept { return mDistanceTolerance; }
    // Where the unit makes for: the explicit target once one is set, else the goal point.
    Ekr::Math::tVec3f fTargetPosition() const noexcept
    {
        return mExplicitTarget != 0 ? mTargetPoint : mGoalPoint;
    }
    void fSetExplicitTarget(const Ekr::Math::tVec3f& point) noexcept
    {
        mTargetPoint = point;
        mExplicitTarget = 1;
    }
    void fSetDistanceTolerance(Ekr::f32 tolerance) noexcept { mDistanceTolerance = tolerance; }

    // Not owned.
    Ekr::tEntity* mOwner = nullptr;
    Ekr::Math::tVec3f mGoalPoint{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mFacing{0.0f, 0.0f, 0.0f};
    tUnitPathSegment mCurrent;
    tUnitPathSegment mNext;
    bool mHasNext = false;
    Ekr::u8 mExplicitTarget = 0;
    Ekr::Math::tVec3f mTargetPoint{0.0f, 0.0f, 0.0f};

private:
    Ekr::f32 mDistanceTolerance = 1.0f;
};
} // namespace Gav
