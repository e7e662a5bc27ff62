#pragma once

// One clip of an animation pack, used where it lies in the pack's image: per bone, compressed
// position, rotation and scale keys each on their own frame numbers, a reference-frame channel
// for the motion of the whole character, and timed key-frame events; and the sampling of a bone
// at any point of the clip (ratio 0 is the first frame, 1 the last).
//
// Keys decode as: position = u16 / 65535 x (max - min) + min, rotation component = u16 / 65535
// x 2 - 1 (not renormalised), scale = u8 / 255 x (max - min) + min. A channel holds at least one
// key, as many keys as frame numbers, and (with two or more) frame numbers rising from 0: the
// pack refuses to load otherwise, since the sampling trusts it.

#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tPRSXform.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

namespace Ekr::lip
{
struct tAnimPackFile;

struct tKeyFrameAnimation
{
    // mFlags bits.
    static constexpr u32 cPartial = 0x1;
    static constexpr u32 cReferenceFrameMotion = 0x2;

    struct tBone
    {
        // mFlags bit: played as the change from its first key.
        static constexpr u16 cAdditive = 0x1;
        static constexpr u16 cNoParent = 0xFFFF;

        u16 mMasterBoneIndex;
        u16 mFlags;
        Ptr<tLoadInPlaceStringPtr> mName;
        f32 mPMin;
        f32 mPMax;
        f32 mSMin;
        f32 mSMax;
        Array<u16> mPositionFrameNums;
        Array<QuantizedVector<3>> mPositionKeys;
        Array<u16> mRotationFrameNums;
        Array<QuantizedVector<4>> mRotationKeys;
        Array<u16> mScaleFrameNums;
        Array<Math::tVector3<u8>> mScaleKeys;
        u16 mParentMasterBoneIndex;
        u16 mIKPriority;
        Math::tAabbf mIKAxisLimits;
        u32 mIKAxisLimitsOrder;

        Math::tVec3f fPosition(u32 key) const noexcept;
        Math::tQuatf fRotation(u32 key) const noexcept;
        Math::tVec3f fScale(u32 key) const noexcept;
        // The pose of the first (last) key of each channel, without interpolation.
        void fFirstKeyPose(Math::tPRSXformf& pose) const noexcept;
        void fLastKeyPose(Math::tPRSXformf& pose) const noexcept;
        bool fIsAdditive() const noexcept { return (mFlags & cAdditive) != 0; }
        // Each channel holds keys as the sampling needs them.
        bool fIsSound() const noexcept;
    };

    struct tKeyFrameEvent
    {
        // Seconds into the clip.
        f32 mTime;
        // The event's type, passed on with it.
        u32 mEventTypeCppValue;
        // What the event triggers.
        Ptr<tLoadInPlaceStringPtr> mTag;

        // The tag's interned id (0 without a tag).
        u32 fTagId() const noexcept;
    };

    // Where a ratio falls among a channel's frame numbers: between keys mLeft and mRight.
    struct tBracket
    {
        u32 mLeft;
        u32 mRight;
        f32 mZeroToOne;
    };

    Ptr<tLoadInPlaceStringPtr> mName;
    u32 mFlags;
    // The source's frame rate and one-shot length: read by nothing at run time.
    u32 mFramesPerSecond;
    f32 mLengthOneShot;
    // Seconds of one loop: the length scripts and tracks use.
    f32 mLengthLooping;
    tBone mReferenceFrame;
    Array<tBone> mBones;
    Array<tKeyFrameEvent> mEvents;
    // The pack that holds the record.
    Ptr<tAnimPackFile> mPackFile;

    bool fIsPartial() const noexcept { return (mFlags & cPartial) != 0; }
    bool fHasReferenceFrameMotion() const noexcept { return (mFlags & cReferenceFrameMotion) != 0; }
    // The name's interned id (0 without a name).
    u32 fNameId() const noexcept;

    // The bone at the ratio (0 first frame, 1 last frame; channels of one key ignore it).
    static void fSampleBone(Math::tPRSXformf& out, f32 ratio, const tBone& bone) noexcept;
    // Sampled, then corrected by a skeleton map's transform when one is given: its position
    // added, the rotation sampled x correction, the scales multiplied.
    static void fSampleBoneMapped(Math::tPRSXformf& out, f32 ratio, const tBone& bone,
                                  const Math::tPRSXformf* correction) noexcept;
    // Sampled, as the change from the bone's first-key pose.
    static void fSampleBoneAdditive(Math::tPRSXformf& out, f32 ratio, const tBone& bone) noexcept;
    // The bracket of the ratio among frame numbers f[0 .. count - 1], count at least 2.
    static tBracket fFindBracket(const u16* frames, u32 count, f32 ratio) noexcept;

    // The bytes of the animation: the record, its events and bones, and each bone's frame
    // numbers and keys (the reference-frame channel's arrays are not counted).
    u32 fMemorySize() const noexcept;
    // Every bone channel, and the reference-frame channel when the animation moves the root,
    // hold keys as the sampling needs them.
    bool fIsSound() const noexcept;
};

static_assert(sizeof(tKeyFrameAnimation::tBone) == 104 && alignof(tKeyFrameAnimation::tBone) == 4);
static_assert(offsetof(tKeyFrameAnimation::tBone, mFlags) == 2 &&
              offsetof(tKeyFrameAnimation::tBone, mName) == 4 &&
              offsetof(tKeyFrameAnimation::tBone, mPMin) == 8 &&
              offsetof(tKeyFrameAnimation::tBone, mPMax) == 12 &&
              offsetof(tKeyFrameAnimation::tBone, mSMin) == 16 &&
              offsetof(tKeyFrameAnimation::tBone, mSMax) == 20 &&
              offsetof(tKeyFrameAnimation::tBone, mPositionFrameNums) == 24 &&
              offsetof(tKeyFrameAnimation::tBone, mPositionKeys) == 32 &&
              offsetof(tKeyFrameAnimation::tBone, mRotationFrameNums) == 40 &&
              offsetof(tKeyFrameAnimation::tBone, mRotationKeys) == 48 &&
              offsetof(tKeyFrameAnimation::tBone, mScaleFrameNums) == 56 &&
              offsetof(tKeyFrameAnimation::tBone, mScaleKeys) == 64 &&
              offsetof(tKeyFrameAnimation::tBone, mParentMasterBoneIndex) == 72 &&
              offsetof(tKeyFrameAnimation::tBone, mIKPriority) == 74 &&
              offsetof(tKeyFrameAnimation::tBone, mIKAxisLimits) == 76 &&
              offsetof(tKeyFrameAnimation::tBone, mIKAxisLimitsOrder) == 100);
static_assert(sizeof(tKeyFrameAnimation::tKeyFrameEvent) == 12 &&
              alignof(tKeyFrameAnimation::tKeyFrameEvent) == 4 &&
              offsetof(tKeyFrameAnimation::tKeyFrameEvent, mEventTypeCppValue) == 4 &&
              offsetof(tKeyFrameAnimation::tKeyFrameEvent, mTag) == 8);
static_assert(sizeof(tKeyFrameAnimation::tBracket) == 12 && alignof(tKeyFrameAnimation::tBracket) == 4 &&
              offsetof(tKeyFrameAnimation::tBracket, mRight) == 4 &&
              offsetof(tKeyFrameAnimation::tBracket, mZeroToOne) == 8);
static_assert(sizeof(Math::tVector3<u8>) == 3 && sizeof(QuantizedVector<3>) == 6 &&
              sizeof(QuantizedVector<4>) == 8);
static_assert(sizeof(tKeyFrameAnimation) == 144 && alignof(tKeyFrameAnimation) == 4);
static_assert(offsetof(tKeyFrameAnimation, mFlags) == 4 &&
              offsetof(tKeyFrameAnimation, mFramesPerSecond) == 8 &&
              offsetof(tKeyFrameAnimation, mLengthOneShot) == 12 &&
              offsetof(tKeyFrameAnimation, mLengthLooping) == 16 &&
              offsetof(tKeyFrameAnimation, mReferenceFrame) == 20 &&
              offsetof(tKeyFrameAnimation, mBones) == 124 && offsetof(tKeyFrameAnimation, mEvents) == 132 &&
              offsetof(tKeyFrameAnimation, mPackFile) == 140);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tKeyFrameAnimation)
EKR_RTTI_DECLARE(Ekr::lip::tKeyFrameAnimation::tBone)
EKR_RTTI_DECLARE(Ekr::lip::tKeyFrameAnimation::tKeyFrameEvent)
EKR_RTTI_DECLARE(Ekr::lip::tKeyFrameAnimation::tBracket)
