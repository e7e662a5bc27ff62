/*
 * Turns a unit by orient tracks and lets its root motion follow its unit path. The orient tracks
 * act when they are stepped: the step refreshes the source and target vectors, lets the base
 * orient track work out the turn, then may post an event. The context align track shares that step
 * and changes only the target, through the virtual fTargetVector. The interpolation track acts
 * when the pose is evaluated, rewriting the root position it finds there. Steps and evaluation use
 * the unit path and its owner entity untested, relying on the check each push makes, so both must
 * last as long as the track does.
 */
#include "game/anim/tUnitPathTrack.hpp"

#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/tracks/tPose.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/tStandard.hpp"
#include "game/anim/GameAnimDevVars.hpp"
#include "game/world/path/tUnitPath.hpp"

namespace Gav
{
namespace
{
// The entity's attached logic's standard physics has the falling flag.
bool fIsFalling(const Ekr::tEntity& entity)
{
    // A unit without logic, physics or standard physics counts as not falling, so it is still
    // turned.
    Ekr::tLogic* logic = entity.fLogic();
    Ekr::tPhysical* physical = logic != nullptr ? logic->fPhysical() : nullptr;
    Ekr::tPhysical* standard =
        physical != nullptr ? physical->fQueryDerived(Ekr::Physics::tStandard::cClassToken) : nullptr;
    return standard != nullptr && static_cast<Ekr::Physics::tStandard*>(standard)->fTestFlag(
                                      Ekr::Physics::tStandard::STANDARD_PHYSICS_FALLING);
}

template <class tTrack, class tDesc>
tTrack* fPushOrient(const tDesc& desc, Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    if (desc.mUnitPath == nullptr || desc.mUnitPath->fOwnerEntity() == nullptr)
    {
        return nullptr;
    }
    // This has to come before the push, because the new track is itself of the orient kind and
    // would be removed too.
    tUnitPathTrack::fRemoveOrientTracks(skeleton);
    // The local reference ends on return, so the raw pointer handed back is good only while the
    // skeleton keeps the track.
    const Ekr::tRefCounterPtr<tTrack> track(new tTrack(desc));
    skeleton.fPushTrack(track.fGetRawPtr());
    return track.fGetRawPtr();
}
} // namespace

tUnitPathTrack::tUnitPathTrack(const tUnitPathTrackDesc& desc)
    : tOrientTrack(desc), mUnitPath(desc.mUnitPath), mFireWhenAligned(desc.mFireEventWhenAligned)
{
}

Ekr::Rtti::tClassId tUnitPathTrack::fClassId() noexcept
{
    // Drawn once, at the first call, so that the comparison in fQueryDerived sees the same id
    // every time.
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tUnitPathTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tOrientTrack::fQueryDerived(id);
}

void tUnitPathTrack::fRemoveOrientTracks(Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    Ekr::u32 i = 0;
    while (i < skeleton.fRootTrack().fChildren().fCount())
    {
        if (Ekr::Anim::fTrackCast<Ekr::Anim::tOrientTrack>(
                skeleton.fRootTrack().fChildren()[i].fGetRawPtr()) != nullptr)
        {
            // The index stays put after a removal, since the next child moves into this slot;
            // advancing would skip the second of two neighbouring orient tracks.
            skeleton.fRemoveTrack(i);
        }
        else
        {
            ++i;
        }
    }
}

tUnitPathTrack* tUnitPathTrack::fPush(const tUnitPathTrackDesc& desc, Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    return fPushOrient<tUnitPathTrack>(desc, skeleton);
}

Ekr::Math::tVec3f tUnitPathTrack::fTargetVector() const
{
    return mUnitPath->fTargetPosition() - mUnitPath->fOwnerEntity()->fGetPosition();
}

void tUnitPathTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                           Ekr::f32 parentWeight)
{
    const Ekr::tEntity& entity = *mUnitPath->fOwnerEntity();
    if (fIsFalling(entity))
    {
        // Leaving before the base step means no new turn is worked out and no aligned event is
        // posted during a fall.
        return;
    }
    Ekr::Anim::tOrientTrackDesc& orient = fOrient();
    orient.mSourceVector = entity.fGetMatrix().fZAxis();
    orient.mTargetVector = fTargetVector();
    tOrientTrack::fStep(skeleton, dt, wrap, parentWeight);
    // The angle is read after the base step, so it belongs to the vectors set just above.
    if (mFireWhenAligned && Ekr::Math::fAbs(fAngle()) < GameAnimDevVars::gOrientationAlignedThreshold)
    {
        Ekr::Anim::tKeyFrameEvent event;
        event.mEventId = GAME_EVENT_UNIT_ALIGNED;
        event.mType = 0xFFFFFFFFu;
        skeleton.fPostEvent(event);
    }
}

Ekr::Rtti::tClassId tUnitContextAlignTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tUnitContextAlignTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tUnitPathTrack::fQueryDerived(id);
}

Ekr::Math::tVec3f tUnitContextAlignTrack::fTargetVector() const
{
    return mUnitPath->fFacing();
}

tUnitContextAlignTrack* tUnitContextAlignTrack::fPush(const tUnitContextAlignTrackDesc& desc,
                                                      Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    return fPushOrient<tUnitContextAlignTrack>(desc, skeleton);
}

// The path interpolation ---------------------------------------------------------------------

tUnitInterpolatePathTrack::tUnitInterpolatePathTrack(const tUnitInterpolatePathTrackDesc& desc)
    : tAnimTrack(desc), mUnitPath(desc.mUnitPath)
{
}

Ekr::Rtti::tClassId tUnitInterpolatePathTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tUnitInterpolatePathTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

tUnitInterpolatePathTrack* tUnitInterpolatePathTrack::fPush(const tUnitInterpolatePathTrackDesc& desc,
                                                            Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    if (desc.mUnitPath == nullptr || desc.mUnitPath->fOwnerEntity() == nullptr)
    {
        return nullptr;
    }
    // Unlike the orient pushes, this one removes nothing, so orient tracks already on the skeleton
    // keep running beside it.
    const Ekr::tRefCounterPtr<tUnitInterpolatePathTrack> track(new tUnitInterpolatePathTrack(desc));
    skeleton.fPushTrack(track.fGetRawPtr());
    return track.fGetRawPtr();
}

void tUnitInterpolatePathTrack::fEvaluate(Ekr::Anim::tPose& pose, Ekr::Anim::tAnimatedSkeleton&,
                                          Ekr::f32 weight, Ekr::f32& accumulated)
{
    const Ekr::f32 w = fWeight() * weight;
    if (w <= 0.0f)
    {
        return;
    }
    // The weight counts towards the total even if the test below ends the evaluation. That share
    // is only a gate: the root position is replaced whole, not blended by it.
    accumulated += w;
    if (!(w / accumulated > 0.0f))
    {
        return;
    }
    const Ekr::Math::tMat3f& world = mUnitPath->fOwnerEntity()->fGetMatrix();
    const Ekr::Math::tVec3f position = world.fTranslation();
    // Must be read before the root position is overwritten: it is the distance to spend along the
    // path.
    const Ekr::f32 length = pose.mRoot.mPosition.fLength();
    Ekr::f32 distance = 0.0f;
    Ekr::f32 fraction = 0.0f;
    Ekr::Math::tVec3f nearest;
    Ekr::Math::tVec3f ahead;
    mUnitPath->fProjectOntoPath(position, length, distance, nearest, ahead, fraction);
    if (mFirst)
    {
        // On the first evaluation the offset cancels the gap to the path, so the move is ahead
        // minus nearest, parallel to the path. With a share of 0.25, a unit 1 beside a straight
        // path keeps an offset of 0.75 the next time and so moves 0.25 closer.
        mOffset = position - nearest;
        mFirst = false;
    }
    else
    {
        mOffset =
            mOffset + (Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f) - mOffset) * GameAnimDevVars::gContextFinalLerp;
    }
    const Ekr::Math::tVec3f d = (ahead - position) + mOffset;
    // The move is worked out in world space, while the pose's root takes it in the entity's own
    // frame.
    pose.mRoot.mPosition = world.fInverseXformVector(d);
    mUnitPath->fSetDistanceTolerance(GameAnimDevVars::gContextDistTolerance);
    if (GameAnimDevVars::gRenderInterpPaths)
    {
        if (Ekr::tDebugDraw* geometry = Ekr::tDebugDraw::fInstance())
        {
            const Ekr::Math::tVec4f green(0.0f, 1.0f, 0.0f, 1.0f);
            geometry->fAddLine(ahead, ahead + Ekr::Math::tVec3f(0.0f, length, 0.0f), green);
            geometry->fAddLine(position, mUnitPath->fTargetPosition(), green);
        }
    }
}
} // namespace Gav
