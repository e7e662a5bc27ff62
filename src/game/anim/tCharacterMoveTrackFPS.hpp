#pragma once

// The first-person move track (script class "CharacterMoveTrackFPS"): twelve children animate a
// player-controlled soldier from its controls: standing, running in eight directions (separate
// left and right animations while moving backwards), sprinting, and aiming up and down while
// standing or running. The straight runs play at the speed of the move input. A push while
// another such track is on the skeleton continues its stride: the new run and idle children
// start at the old track's run-forward and idle times, and its springs carry over.
//
// Also the aim track (script class "CharacterAimTrack"): the soldier's aim-up and aim-down poses
// blended by its aim pitch, the whole track faded by its aiming weight; one per skeleton.

#include "engine/anim/tracks/tBlendSpring.hpp"
#include "game/anim/tGameAnimTrack.hpp"

namespace Gav
{
class tUserControllableCharacterLogic;

class tCharacterMoveTrackFPSDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    const Ekr::lip::tKeyFrameAnimation* mRunForwardAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunBackwardAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunLeftAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunRightAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunLeftBackAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunRightBackAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mIdleAimUpAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mIdleAimDownAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunAimUpAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRunAimDownAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mIdleAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mSprintAnim = nullptr;
    tUserControllableCharacterLogic* mCharacter = nullptr;
};

class tCharacterMoveTrackFPS final : public Ekr::Anim::tBlendTrack
{
public:
    enum tChild : Ekr::u32
    {
        cSprint,
        cRunForward,
        cRunBackward,
        cRunLeft,
        cRunRight,
        cRunLeftBack,
        cRunRightBack,
        cIdle,
        cIdleAimUp,
        cIdleAimDown,
        cRunAimUp,
        cRunAimDown,
        cChildCount
    };

    tCharacterMoveTrackFPS(const tCharacterMoveTrackFPS* previous, Ekr::Anim::tAnimTrackList& children,
                           const tCharacterMoveTrackFPSDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;

    // Null, with nothing pushed, without the character or one of the animations.
    static tCharacterMoveTrackFPS* fPush(const tCharacterMoveTrackFPSDesc& desc,
                                         Ekr::Anim::tAnimatedSkeleton& skeleton);
    static tCharacterMoveTrackFPS* fPushBeforeTag(const tCharacterMoveTrackFPSDesc& desc,
                                                  Ekr::Anim::tAnimatedSkeleton& skeleton,
                                                  const Ekr::tStringPtr& tag);

    Ekr::f32 fBackBlend() const noexcept { return mBackBlend; }
    Ekr::f32 fScale(tChild child) const { return fChildren()[child]->fBlendScale(); }

private:
    static tCharacterMoveTrackFPS* fBuild(const tCharacterMoveTrackFPSDesc& desc,
                                          const Ekr::Anim::tAnimatedSkeleton& skeleton);

    tUserControllableCharacterLogic* mCharacter;
    Ekr::tBlendSpring mMove{0.0f, 0.2f, 0.2f, 1.0f, 0.0f};
    Ekr::tBlendSpring mSprint{0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    Ekr::f32 mBackBlend = 0.0f;
    Ekr::f32 mBack = 0.0f;
};

class tCharacterAimTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    tCharacterAimTrackDesc() noexcept { mFlags = Ekr::Anim::ANIM_TRACK_PARTIAL; }

    const Ekr::lip::tKeyFrameAnimation* mHighAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mLowAnim = nullptr;
    tUserControllableCharacterLogic* mCharacter = nullptr;
};

class tCharacterAimTrack final : public Ekr::Anim::tBlendTrack
{
public:
    // Children: high, low.
    tCharacterAimTrack(Ekr::Anim::tAnimTrackList& children, const tCharacterAimTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;
    // Null when the skeleton already carries an aim track, or without the character or an
    // animation.
    static tCharacterAimTrack* fPush(const tCharacterAimTrackDesc& desc,
                                     Ekr::Anim::tAnimatedSkeleton& skeleton);

private:
    tUserControllableCharacterLogic* mCharacter;
};
} // namespace Gav
