/*
 * Decodes and samples key-frame animations whose keys are stored as small integers. A ratio of the
 * animation's length goes to fFindBracket, which picks two neighbouring keys and a blend factor;
 * fPosition, fRotation and fScale decode the keys, and fSampleChannel blends them. fSampleBone
 * does this for a bone's three channels, and the mapped and additive forms build on its result.
 * The sampling code does not check the key arrays itself: it depends on fIsSound having passed
 * when the pack was loaded. The descriptors at the end list the fields of each type.
 */
#include "engine/anim/files/tKeyFrameAnimation.hpp"

#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <cmath>
#include <type_traits>

namespace Ekr
{
namespace lip
{
namespace
{
// Starts the bracket search at the key an even spread of frames would put the ratio on, so that
// evenly spaced keys are found in one probe.
tDevVarBool gAssumeEvenSpread("KeyFrameAnim_Bracket_AssumeEvenSpread", true);

// The whole part of a value as an index no larger than `limit`: values below 0 (once truncated
// or floored), above the limit and NaN give the limit, as an unsigned comparison would.
u32 fIndexUpTo(f32 whole, u32 limit) noexcept
{
    // The range is tested before the cast, since converting a negative, too large or NaN float to
    // u32 is undefined. The test is worded so that NaN fails it. With a limit of 29, 12 stays 12,
    // while -1 and 30 both give 29.
    return whole >= 0.0f && whole <= static_cast<f32>(limit) ? static_cast<u32>(whole) : limit;
}

// Holds the rules that sampling builds on: at least one key, one frame number per key, and, with
// two or more keys, frames that start at 0 and strictly rise. The last frame is then at least 1
// and no two neighbours are equal, so fFindBracket neither wraps at last - 1 nor divides by zero.
// Frames 0, 10, 30 pass; 0, 10, 10 fail at the third.
bool fIsSoundChannel(const Array<u16>& frames, u32 keyCount) noexcept
{
    const u32 count = frames.fCount();
    if (count == 0 || keyCount != count)
    {
        return false;
    }
    // The frame number of a single key is not examined, because fSampleChannel returns that key
    // without reading it.
    if (count == 1)
    {
        return true;
    }
    if (frames[0] != 0)
    {
        return false;
    }
    for (u32 i = 1; i < count; ++i)
    {
        if (frames[i] <= frames[i - 1])
        {
            return false;
        }
    }
    return true;
}

template <typename tDecode>
auto fSampleChannel(const Array<u16>& frames, f32 ratio, tDecode&& decode)
{
    using tValue = decltype(decode(0u));
    // A lone key holds for the whole animation. It has to be handled here, as fFindBracket needs a
    // pair.
    if (frames.fCount() == 1)
    {
        return decode(0u);
    }
    const tKeyFrameAnimation::tBracket bracket =
        tKeyFrameAnimation::fFindBracket(frames.fBegin(), frames.fCount(), ratio);
    const tValue left = decode(bracket.mLeft);
    const tValue right = decode(bracket.mRight);
    // Rotations are blended along the arc, positions and scales along a straight line: from 2 to 4
    // with a factor of 0.25 gives 2.5.
    if constexpr (std::is_same_v<tValue, Math::tQuatf>)
    {
        return Math::tQuatf::fSlerp(left, right, bracket.mZeroToOne);
    }
    else
    {
        return left + (right - left) * bracket.mZeroToOne;
    }
}
} // namespace

// 0 decodes to mPMin and 65535 to mPMax, with one range shared by the three axes: for -1 to 3, a
// stored 65535 gives 3. The key is not checked and must be below the key count.
Math::tVec3f tKeyFrameAnimation::tBone::fPosition(u32 key) const noexcept
{
    const QuantizedVector<3>& q = mPositionKeys[key];
    const f32 range = mPMax - mPMin;
    return Math::tVec3f(static_cast<f32>(q.mValues[0]) / 65535.0f * range + mPMin,
                        static_cast<f32>(q.mValues[1]) / 65535.0f * range + mPMin,
                        static_cast<f32>(q.mValues[2]) / 65535.0f * range + mPMin);
}

// Each component is spread over -1 to 1 and needs no range of its own. Exact zero cannot be
// stored: 32767 and 32768 decode to about -0.000015 and 0.000015. The result is not normalised
// here.
Math::tQuatf tKeyFrameAnimation::tBone::fRotation(u32 key) const noexcept
{
    const QuantizedVector<4>& q = mRotationKeys[key];
    return Math::tQuatf(static_cast<f32>(q.mValues[0]) / 65535.0f * 2.0f - 1.0f,
                        static_cast<f32>(q.mValues[1]) / 65535.0f * 2.0f - 1.0f,
                        static_cast<f32>(q.mValues[2]) / 65535.0f * 2.0f - 1.0f,
                        static_cast<f32>(q.mValues[3]) / 65535.0f * 2.0f - 1.0f);
}

// Works as for positions, but with one byte per axis, so a bone's scale has 256 steps between
// mSMin and mSMax.
Math::tVec3f tKeyFrameAnimation::tBone::fScale(u32 key) const noexcept
{
    const Math::tVector3<u8>& q = mScaleKeys[key];
    const f32 range = mSMax - mSMin;
    return Math::tVec3f(static_cast<f32>(q.x) / 255.0f * range + mSMin,
                        static_cast<f32>(q.y) / 255.0f * range + mSMin,
                        static_cast<f32>(q.z) / 255.0f * range + mSMin);
}

void tKeyFrameAnimation::tBone::fFirstKeyPose(Math::tPRSXformf& pose) const noexcept
{
    pose = Math::tPRSXformf::cIdentity;
    pose.mPosition = fPosition(0);
    pose.mRotation = fRotation(0);
    pose.mScale = fScale(0);
}

// Each channel has its own number of keys, so the last index is taken separately for each. An
// empty channel would make the subtraction wrap; fIsSound rules that out.
void tKeyFrameAnimation::tBone::fLastKeyPose(Math::tPRSXformf& pose) const noexcept
{
    pose = Math::tPRSXformf::cIdentity;
    pose.mPosition = fPosition(mPositionKeys.fCount() - 1);
    pose.mRotation = fRotation(mRotationKeys.fCount() - 1);
    pose.mScale = fScale(mScaleKeys.fCount() - 1);
}

bool tKeyFrameAnimation::tBone::fIsSound() const noexcept
{
    return fIsSoundChannel(mPositionFrameNums, mPositionKeys.fCount()) &&
           fIsSoundChannel(mRotationFrameNums, mRotationKeys.fCount()) &&
           fIsSoundChannel(mScaleFrameNums, mScaleKeys.fCount());
}

u32 tKeyFrameAnimation::tKeyFrameEvent::fTagId() const noexcept
{
    const tLoadInPlaceStringPtr* tag = mTag.get();
    return tag != nullptr ? tag->fStringId() : 0;
}

// 0 stands for "no name". The pack's lookup answers -1 for that id, so a nameless animation can be
// reached only by its position.
u32 tKeyFrameAnimation::fNameId() const noexcept
{
    const tLoadInPlaceStringPtr* name = mName.get();
    return name != nullptr ? name->fStringId() : 0;
}

// A binary search for the pair with frames[left] <= cur < frames[right]. It needs at least two
// frames that rise from 0. For frames 0, 10, 30 and a ratio of 0.5, t is 15; the search starts at
// key 1, finds 10 <= 15 < 30 and returns keys 1 and 2 with a factor of (15 - 10) / 20 = 0.25.
tKeyFrameAnimation::tBracket tKeyFrameAnimation::fFindBracket(const u16* frames, u32 count,
                                                              f32 ratio) noexcept
{
    const u32 last = frames[count - 1];
    const f32 t = static_cast<f32>(last) * ratio;
    // The cap of last - 1 lets the end of the animation fall into the last pair. With a last frame
    // of 30 and a ratio of 1, cur is 29 and not 30, which no pair would contain.
    const u32 cur = fIndexUpTo(std::trunc(t), last - 1);
    s32 lo = 0;
    s32 hi = static_cast<s32>(count) - 1;
    // This only decides where the search begins; both choices arrive at the same pair. The start
    // is at most count - 2, so that frames[mid + 1] exists.
    s32 mid = gAssumeEvenSpread
                  ? static_cast<s32>(fIndexUpTo(std::floor(static_cast<f32>(count) * ratio), count - 2))
                  : static_cast<s32>((count - 1) / 2);
    // Loaded frame numbers rise from 0, so the bracket is always found; the last pair stands
    // in should it not be.
    tBracket bracket{count - 2, count - 1, 0.0f};
    // The pair sought stays between lo and hi. The tests on mid keep both array reads in range,
    // even when hi drops to -1.
    while (lo <= hi && mid >= 0 && static_cast<u32>(mid) + 1 < count)
    {
        if (cur < frames[mid])
        {
            hi = mid - 1;
        }
        else if (cur < frames[mid + 1])
        {
            bracket.mLeft = static_cast<u32>(mid);
            bracket.mRight = static_cast<u32>(mid) + 1;
            break;
        }
        else
        {
            lo = mid + 1;
        }
        mid = (lo + hi) / 2;
    }
    const f32 left = frames[bracket.mLeft];
    // The factor uses t, which is not capped as cur is, so a ratio outside 0 to 1 extends the last
    // pair's line. For frames 0, 10, 30 a ratio of 2 gives t = 60 and a factor of (60 - 10) / 20 =
    // 2.5.
    bracket.mZeroToOne = (t - left) / (static_cast<f32>(frames[bracket.mRight]) - left);
    return bracket;
}

// The bracket is searched separately for each channel, as their frame numbers are independent: a
// bone may have many rotation keys and a single position key.
void tKeyFrameAnimation::fSampleBone(Math::tPRSXformf& out, f32 ratio, const tBone& bone) noexcept
{
    out.mPosition =
        fSampleChannel(bone.mPositionFrameNums, ratio, [&](u32 key) { return bone.fPosition(key); });
    out.mRotation =
        fSampleChannel(bone.mRotationFrameNums, ratio, [&](u32 key) { return bone.fRotation(key); });
    out.mScale = fSampleChannel(bone.mScaleFrameNums, ratio, [&](u32 key) { return bone.fScale(key); });
}

void tKeyFrameAnimation::fSampleBoneMapped(Math::tPRSXformf& out, f32 ratio, const tBone& bone,
                                           const Math::tPRSXformf* correction) noexcept
{
    fSampleBone(out, ratio, bone);
    if (correction != nullptr)
    {
        out.mPosition = out.mPosition + correction->mPosition;
        // Quaternion products depend on their order, so the correction has to stay on the right.
        // The position is added and the scale multiplied axis by axis, each apart from the
        // rotation.
        out.mRotation = out.mRotation * correction->mRotation;
        out.mScale = Math::tVec3f(out.mScale.x * correction->mScale.x, out.mScale.y * correction->mScale.y,
                                  out.mScale.z * correction->mScale.z);
    }
}

// Gives the bone's change since its first keys instead of its pose. At ratio 0 the factor is 0 and
// the sample is the first key itself, so fMakeRelative gets two equal poses. The sample goes to a
// local pose first, and out receives only the position, rotation and scale of the change.
void tKeyFrameAnimation::fSampleBoneAdditive(Math::tPRSXformf& out, f32 ratio, const tBone& bone) noexcept
{
    Math::tPRSXformf sampled = Math::tPRSXformf::cIdentity;
    fSampleBone(sampled, ratio, bone);
    Math::tPRSXformf first;
    bone.fFirstKeyPose(first);
    const Math::tPRSXformf change = Math::tPRSXformf::fMakeRelative(first, sampled);
    out.mPosition = change.mPosition;
    out.mRotation = change.mRotation;
    out.mScale = change.mScale;
}

u32 tKeyFrameAnimation::fMemorySize() const noexcept
{
    // The constants are the sizes of one animation, event and bone record, and have to follow any
    // change to those structs. In the loop, a frame number takes 2 bytes, and a position, rotation
    // or scale key 6, 8 or 3. A bone with two position keys and one key in each other channel adds
    // 104 + 8 + 12 + 8 + 3 = 135.
    u32 bytes = 144 + 12 * mEvents.fCount() + 104 * mBones.fCount();
    for (const tBone& bone : mBones)
    {
        bytes += 2 * (bone.mPositionFrameNums.fCount() + bone.mRotationFrameNums.fCount() +
                      bone.mScaleFrameNums.fCount()) +
                 6 * bone.mPositionKeys.fCount() + 8 * bone.mRotationKeys.fCount() +
                 3 * bone.mScaleKeys.fCount();
    }
    return bytes;
}

bool tKeyFrameAnimation::fIsSound() const noexcept
{
    // The reference frame is checked only if the animation says it has such motion. Otherwise its
    // channels may be empty, so code must ask fHasReferenceFrameMotion before sampling it.
    if (fHasReferenceFrameMotion() && !mReferenceFrame.fIsSound())
    {
        return false;
    }
    for (const tBone& bone : mBones)
    {
        if (!bone.fIsSound())
        {
            return false;
        }
    }
    return true;
}
} // namespace lip

namespace Rtti
{
using namespace lip;

// Like the other types described below, this one gets its class id at run time, unlike the pack,
// whose id is fixed. The base list holds just its empty end entry, as the type has no bases.
template <>
const tClassDescriptor& tDescribe<tKeyFrameAnimation::tBone>::fDescriptor()
{
    using T = tKeyFrameAnimation::tBone;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMasterBoneIndex, "u16"),
        EKR_RTTI_MEMBER(T, mFlags, "u16"),
        EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mPMin, "f32"),
        EKR_RTTI_MEMBER(T, mPMax, "f32"),
        EKR_RTTI_MEMBER(T, mSMin, "f32"),
        EKR_RTTI_MEMBER(T, mSMax, "f32"),
        EKR_RTTI_MEMBER(T, mPositionFrameNums, "tKeyFrameNumberArray"),
        EKR_RTTI_MEMBER(T, mPositionKeys, "tPositionKeyArray"),
        EKR_RTTI_MEMBER(T, mRotationFrameNums, "tKeyFrameNumberArray"),
        EKR_RTTI_MEMBER(T, mRotationKeys, "tRotationKeyArray"),
        EKR_RTTI_MEMBER(T, mScaleFrameNums, "tKeyFrameNumberArray"),
        EKR_RTTI_MEMBER(T, mScaleKeys, "tScaleKeyArray"),
        EKR_RTTI_MEMBER(T, mParentMasterBoneIndex, "u16"),
        EKR_RTTI_MEMBER(T, mIKPriority, "u16"),
        EKR_RTTI_MEMBER(T, mIKAxisLimits, "Math::tAabbf"),
        EKR_RTTI_MEMBER(T, mIKAxisLimitsOrder, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tKeyFrameAnimation::tBone", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tKeyFrameAnimation::tBracket>::fDescriptor()
{
    using T = tKeyFrameAnimation::tBracket;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mLeft, "u32"),
                                                     EKR_RTTI_MEMBER(T, mRight, "u32"),
                                                     EKR_RTTI_MEMBER(T, mZeroToOne, "f32"), {}};
    return fBuildClassDescriptor<T>("tKeyFrameAnimation::tBracket", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tKeyFrameAnimation::tKeyFrameEvent>::fDescriptor()
{
    using T = tKeyFrameAnimation::tKeyFrameEvent;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mTime, "f32"),
                                                     EKR_RTTI_MEMBER(T, mEventTypeCppValue, "u32"),
                                                     EKR_RTTI_MEMBER(T, mTag, "tLoadInPlaceStringPtr*"),
                                                     {}};
    return fBuildClassDescriptor<T>("tKeyFrameAnimation::tKeyFrameEvent", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

// mReferenceFrame is described as a "tBone", the same type as the elements of mBones, which is why
// one set of sampling functions and checks serves both.
template <>
const tClassDescriptor& tDescribe<tKeyFrameAnimation>::fDescriptor()
{
    using T = tKeyFrameAnimation;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mFlags, "u32"),
                                                     EKR_RTTI_MEMBER(T, mFramesPerSecond, "u32"),
                                                     EKR_RTTI_MEMBER(T, mLengthOneShot, "f32"),
                                                     EKR_RTTI_MEMBER(T, mLengthLooping, "f32"),
                                                     EKR_RTTI_MEMBER(T, mReferenceFrame, "tBone"),
                                                     EKR_RTTI_MEMBER(T, mBones, "tBoneArray"),
                                                     EKR_RTTI_MEMBER(T, mEvents, "tKeyFrameEventArray"),
                                                     EKR_RTTI_MEMBER(T, mPackFile, "tAnimPackFile*"),
                                                     {}};
    return fBuildClassDescriptor<T>("tKeyFrameAnimation", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}
} // namespace Rtti
} // namespace Ekr
