#pragma once

// Orient tracks that turn a unit about its vertical axis:
// - the unit path track (script class "UnitPathTrack") towards the target of its unit path;
// - the context align track ("UnitContextAlignTrack") along the facing vector the character
//   logic keeps in the unit path (towards what the unit aims at).
// With "FireEventWhenAligned" (the context align track's default) every step whose turn is below
// Anim_OrientationAlignedThreshold posts the unit-aligned event to the skeleton's listeners.
// Neither turns a unit whose standard physics is falling. A push removes every orient-kind track
// from the skeleton first.

#include "engine/anim/tracks/tOrientTrack.hpp"

namespace Gav
{
class tUnitPath;

// The game's logic event that reports a unit facing where its path track turned it.
constexpr Ekr::s32 GAME_EVENT_UNIT_ALIGNED = 20;

class tUnitPathTrackDesc : public Ekr::Anim::tOrientTrackDesc
{
public:
    tUnitPath* mUnitPath = nullptr;
    bool mFireEventWhenAligned = false;
};

class tUnitContextAlignTrackDesc : public tUnitPathTrackDesc
{
public:
    tUnitContextAlignTrackDesc() noexcept { mFireEventWhenAligned = true; }
};

class tUnitPathTrack : public Ekr::Anim::tOrientTrack
{
public:
    explicit tUnitPathTrack(const tUnitPathTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;
    // The direction the unit shall face: towards the path's target.
    virtual Ekr::Math::tVec3f fTargetVector() const;

    // Null, with nothing changed, without a unit path or its owner entity.
    static tUnitPathTrack* fPush(const tUnitPathTrackDesc& desc, Ekr::Anim::tAnimatedSkeleton& skeleton);
    // Removes every orient-kind track among the skeleton's root children.
    static void fRemoveOrientTracks(Ekr::Anim::tAnimatedSkeleton& skeleton);

protected:
    tUnitPath* mUnitPath;

private:
    bool mFireWhenAligned;
};

class tUnitContextAlignTrack final : public tUnitPathTrack
{
public:
    explicit tUnitContextAlignTrack(const tUnitContextAlignTrackDesc& desc) : tUnitPathTrack(desc) {}
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    // The path's facing vector.
    Ekr::Math::tVec3f fTargetVector() const override;
    static tUnitContextAlignTrack* fPush(const tUnitContextAlignTrackDesc& desc,
                                         Ekr::Anim::tAnimatedSkeleton& skeleton);
};

// The path interpolation track ("UnitInterpolatePathTrack"): spends the distance the tracks
// below it move the unit along the unit path instead, pulling a unit that starts beside the path
// onto it by a share (Debug_ContextAnims_FinalLerpVal) of what is left of its start offset per
// evaluation.
class tUnitInterpolatePathTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    tUnitInterpolatePathTrackDesc() noexcept { mFlags = Ekr::Anim::ANIM_TRACK_PARTIAL; }

    tUnitPath* mUnitPath = nullptr;
};

class tUnitInterpolatePathTrack final : public Ekr::Anim::tAnimTrack
{
public:
    explicit tUnitInterpolatePathTrack(const tUnitInterpolatePathTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fEvaluate(Ekr::Anim::tPose& pose, Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 weight,
                   Ekr::f32& accumulated) override;
    static tUnitInterpolatePathTrack* fPush(const tUnitInterpolatePathTrackDesc& desc,
                                            Ekr::Anim::tAnimatedSkeleton& skeleton);

    const Ekr::Math::tVec3f& fOffset() const noexcept { return mOffset; }

private:
    tUnitPath* mUnitPath;
    Ekr::Math::tVec3f mOffset{0.0f, 0.0f, 0.0f};
    bool mFirst = true;
};
} // namespace Gav
