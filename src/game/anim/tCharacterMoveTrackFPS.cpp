/*
 * Turns a soldier's controls into blend scales for a first-person move track and an aim track. A
 * push of the move track first looks for an earlier one on the skeleton, takes over its animation
 * times and spring states, and only then builds and pushes the new one. Each step reads the
 * character, moves the springs and sets the children's scales and rates, after which the base
 * class advances the children. Both tracks keep a plain pointer to the character, which has to
 * outlive them.
 */
#include "game/anim/tCharacterMoveTrackFPS.hpp"

#include "game/anim/GameAnimDevVars.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;

tCharacterMoveTrackFPS::tCharacterMoveTrackFPS(const tCharacterMoveTrackFPS* previous,
                                               Ekr::Anim::tAnimTrackList& children,
                                               const tCharacterMoveTrackFPSDesc& desc)
    : tBlendTrack(children, desc), mCharacter(desc.mCharacter)
{
    // A first track starts with the sprint spring already at its goal, so a soldier who is
    // sprinting at the push does not fade in from a run. With a previous track the copies below
    // replace this value.
    mSprint.mValue = mCharacter != nullptr && mCharacter->fSprinting() ? 1.0f : 0.0f;
    if (previous != nullptr)
    {
        mMove = previous->mMove;
        mSprint = previous->mSprint;
        mBackBlend = previous->mBackBlend;
        mBack = previous->mBack;
    }
}

Ekr::Rtti::tClassId tCharacterMoveTrackFPS::fClassId() noexcept
{
    // The id is drawn once, on the first call, and stays the same afterwards; the comparison in
    // fQueryDerived depends on that.
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tCharacterMoveTrackFPS::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

// Builds the track without touching the skeleton, so both pushes share it and differ only in where
// they insert. The result is a bare new object: the caller has to take a reference at once.
tCharacterMoveTrackFPS* tCharacterMoveTrackFPS::fBuild(const tCharacterMoveTrackFPSDesc& desc,
                                                       const Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    if (desc.mCharacter == nullptr)
    {
        return nullptr;
    }
    // The topmost move track on the stack gives the stride to continue.
    const tCharacterMoveTrackFPS* previous = nullptr;
    const Ekr::Anim::tAnimTrackList& stack = skeleton.fRootTrack().fChildren();
    // Runs from the top of the stack down and stops at the first match. The test comes before the
    // decrement, so an empty stack gives no pass and the unsigned index is not used after
    // wrapping.
    for (u32 i = stack.fCount(); i-- > 0 && previous == nullptr;)
    {
        previous = Ekr::Anim::fTrackCast<tCharacterMoveTrackFPS>(stack[i].fGetRawPtr());
    }
    const f32 runTime = previous != nullptr ? previous->fChildren()[cRunForward]->fTime() : 0.0f;
    const f32 idleTime = previous != nullptr ? previous->fChildren()[cIdle]->fTime() : 0.0f;

    // The order has to match tChild, because fStep and the time lookups above address the children
    // by those names.
    const Ekr::lip::tKeyFrameAnimation* animations[cChildCount] = {
        desc.mSprintAnim,    desc.mRunForwardAnim,  desc.mRunBackwardAnim,  desc.mRunLeftAnim,
        desc.mRunRightAnim,  desc.mRunLeftBackAnim, desc.mRunRightBackAnim, desc.mIdleAnim,
        desc.mIdleAimUpAnim, desc.mIdleAimDownAnim, desc.mRunAimUpAnim,     desc.mRunAimDownAnim};
    Ekr::Anim::tAnimTrackList children;
    for (u32 i = 0; i < cChildCount; ++i)
    {
        if (animations[i] == nullptr)
        {
            return nullptr;
        }
        Ekr::Anim::tKeyFrameTrackDesc child(animations[i]);
        const bool idle = i == cIdle || i == cIdleAimUp || i == cIdleAimDown;
        // Running and run-aim children share one phase and the idle ones another, so that poses
        // blended together stay in step. A sprint begins at its start.
        child.mStartTime = i == cSprint ? 0.0f : idle ? idleTime : runTime;
        children.fPushBack(Ekr::Anim::tAnimTrackPtr(new Ekr::Anim::tKeyFrameTrack(child)));
    }
    return new tCharacterMoveTrackFPS(previous, children, desc);
}

tCharacterMoveTrackFPS* tCharacterMoveTrackFPS::fPush(const tCharacterMoveTrackFPSDesc& desc,
                                                      Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    // This reference holds the new track during the push and goes away on return; the plain
    // pointer handed back lives only as long as something else, such as the skeleton, holds the
    // track.
    const Ekr::tRefCounterPtr<tCharacterMoveTrackFPS> track(fBuild(desc, skeleton));
    if (track.fGetRawPtr() != nullptr)
    {
        skeleton.fPushTrack(track.fGetRawPtr());
    }
    return track.fGetRawPtr();
}

tCharacterMoveTrackFPS* tCharacterMoveTrackFPS::fPushBeforeTag(const tCharacterMoveTrackFPSDesc& desc,
                                                               Ekr::Anim::tAnimatedSkeleton& skeleton,
                                                               const Ekr::tStringPtr& tag)
{
    const Ekr::tRefCounterPtr<tCharacterMoveTrackFPS> track(fBuild(desc, skeleton));
    if (track.fGetRawPtr() != nullptr)
    {
        skeleton.fPushTrackBeforeTag(track.fGetRawPtr(), tag);
    }
    return track.fGetRawPtr();
}

void tCharacterMoveTrackFPS::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, f32 dt, Ekr::s32 wrap,
                                   f32 parentWeight)
{
    const f32 m = std::fabs(mCharacter->fMoveInputMagnitude());
    mMove.mStartRate = mMove.mEndRate = GameAnimDevVars::gFPSIdleBlendSpring;
    // The amount of input does not matter here: a magnitude of 0.1 pulls the spring to 1 just as
    // 1.0 does. The magnitude sets the playing speed further down.
    mMove.fStep(m > 0.0f ? 1.0f : 0.0f, dt);
    mSprint.mStartRate = mSprint.mEndRate = GameAnimDevVars::gFPSSprintBlendSpring;
    mSprint.fStep(mCharacter->fSprinting() ? 1.0f : 0.0f, dt);
    const f32 a = mMove.mValue;
    const f32 s = mSprint.mValue;
    // Sprinting pushes out both run and idle: at a full sprint both are 0. Without a sprint they
    // add up to 1, as with a move value of 0.2: run 0.2, idle 0.8.
    const f32 run = a * (1.0f - s);
    const f32 idle = (1.0f - run) * (1.0f - s);

    f32 x = mCharacter->fLocalMoveDirection().x;
    f32 z = mCharacter->fLocalMoveDirection().z;
    const f32 length = std::sqrt(x * x + z * z);
    // A direction of no length cannot be normalised; it counts as pure left, which also leaves the
    // backward part at 0.
    if (length >= -1e-6f && length <= 1e-6f)
    {
        x = 1.0f;
        z = 0.0f;
    }
    else
    {
        x /= length;
        z /= length;
    }
    // Splits the unit direction into four parts of which opposite ones are never both above 0.
    // Positive z is forward and positive x is left, so (1, 1) gives forward and left 0.707 each.
    const f32 forward = std::max(z, 0.0f);
    const f32 backward = std::max(-z, 0.0f);
    const f32 left = std::max(x, 0.0f);
    const f32 right = std::max(-x, 0.0f);
    mBack = backward > 0.0f ? 1.0f : 0.0f;
    // A fixed fifth of the way per step, whatever the step.
    mBackBlend += (mBack - mBackBlend) * 0.2f;

    const f32 w = mCharacter->fAimBlend();
    // Maps the aim pitch from -1..1 to 0..1, where 0 is fully up and 1 fully down.
    const f32 h = mCharacter->fAimPitch() * 0.5f + 0.5f;
    Ekr::Anim::tAnimTrackList& c = fChildren();
    c[cSprint]->fSetBlendScale(s);
    c[cIdleAimUp]->fSetBlendScale(w * idle);
    c[cIdleAimDown]->fSetBlendScale(w * idle * h);
    c[cRunAimUp]->fSetBlendScale(w * run);
    c[cRunAimDown]->fSetBlendScale(w * run * h);
    c[cIdle]->fSetBlendScale(idle);
    c[cRunForward]->fSetBlendScale(forward * run);
    c[cRunBackward]->fSetBlendScale(backward * run);
    // The back blend divides the sideways part between the normal and the backwards variants
    // without changing its sum: at 0.2, run-left gets 0.8 and run-left-back 0.2 of left times run.
    c[cRunLeft]->fSetBlendScale((1.0f - mBackBlend) * left * run);
    c[cRunRight]->fSetBlendScale((1.0f - mBackBlend) * right * run);
    c[cRunLeftBack]->fSetBlendScale(mBackBlend * left * run);
    c[cRunRightBack]->fSetBlendScale(mBackBlend * right * run);
    for (const tChild straight : {cRunForward, cRunBackward, cRunLeft, cRunRight})
    {
        // With no input the rate is 0, so the straight runs hold their pose while the move spring
        // fades them out.
        c[straight]->fSetTimeScale(m);
    }
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}

// The aim track ----------------------------------------------------------------------------------

tCharacterAimTrack::tCharacterAimTrack(Ekr::Anim::tAnimTrackList& children,
                                       const tCharacterAimTrackDesc& desc)
    : tBlendTrack(children, desc), mCharacter(desc.mCharacter)
{
}

Ekr::Rtti::tClassId tCharacterAimTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tCharacterAimTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

tCharacterAimTrack* tCharacterAimTrack::fPush(const tCharacterAimTrackDesc& desc,
                                              Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    const Ekr::Anim::tAnimTrackList& stack = skeleton.fRootTrack().fChildren();
    // The whole stack is searched before anything is built, so a refused second push changes
    // nothing.
    for (u32 i = 0; i < stack.fCount(); ++i)
    {
        if (Ekr::Anim::fTrackCast<tCharacterAimTrack>(stack[i].fGetRawPtr()) != nullptr)
        {
            return nullptr;
        }
    }
    return GameAnim::fPushTrack<tCharacterAimTrack>(desc, skeleton, desc.mCharacter,
                                                    {desc.mHighAnim, desc.mLowAnim});
}

void tCharacterAimTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, f32 dt, Ekr::s32 wrap,
                               f32 parentWeight)
{
    // The aiming weight goes on the track itself, while the pitch only divides the two children,
    // whose scales add up to 1.
    fSetBlendScale(mCharacter->fAimBlend());
    const f32 c = mCharacter->fAimPitch() * 0.5f + 0.5f;
    fChildren()[0]->fSetBlendScale(1.0f - c);
    fChildren()[1]->fSetBlendScale(c);
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}
} // namespace Gav
