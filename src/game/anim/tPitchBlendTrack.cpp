/*
 * Both blend tracks here work the same way: a step turns an elevation into a fraction, writes it
 * to two children as complementary weights, and only then runs the base class step, which so
 * starts from fresh weights. The pushes list the low animation before the high one, and the
 * weighting relies on that order. One track gets its fraction ready-made from a turret, the other
 * works it out from a weapon's pitch. Turret and weapon are held as plain pointers and read in
 * each step, so they must live as long as the track is stepped.
 */
#include "game/anim/tPitchBlendTrack.hpp"

#include "game/turret/tTurretLogic.hpp"
#include "game/weapon/tWeapon.hpp"

namespace Gav
{
namespace
{
// The two weights add up to 1: a high of 0.25 gives 0.75 and 0.25. Nothing is clamped here, and
// the list must hold at least two children.
void fSetLowHigh(Ekr::Anim::tAnimTrackList& children, Ekr::f32 high) noexcept
{
    children[0]->fSetBlendScale(1.0f - high);
    children[1]->fSetBlendScale(high);
}
} // namespace

tPitchBlendTrack::tPitchBlendTrack(Ekr::Anim::tAnimTrackList& children, const tPitchBlendTrackDesc& desc)
    : tBlendTrack(children, desc), mTurret(desc.mTurret)
{
}

Ekr::Rtti::tClassId tPitchBlendTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tPitchBlendTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

tPitchBlendTrack* tPitchBlendTrack::fPush(const tPitchBlendTrackDesc& desc,
                                          Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    return GameAnim::fPushTrack<tPitchBlendTrack>(desc, skeleton, desc.mTurret,
                                                  {desc.mLowAnim, desc.mHighAnim});
}

void tPitchBlendTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                             Ekr::f32 parentWeight)
{
    fSetLowHigh(fChildren(), mTurret->fWeaponPitchFraction());
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}

tPitchBlendMuzzleTrack::tPitchBlendMuzzleTrack(Ekr::Anim::tAnimTrackList& children,
                                               const tPitchBlendMuzzleTrackDesc& desc)
    : tBlendTrack(children, desc), mWeapon(desc.mWeapon), mLowAngle(desc.mLowAngle),
      mHighAngle(desc.mHighAngle)
{
}

Ekr::Rtti::tClassId tPitchBlendMuzzleTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tPitchBlendMuzzleTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

tPitchBlendMuzzleTrack* tPitchBlendMuzzleTrack::fPush(const tPitchBlendMuzzleTrackDesc& desc,
                                                      Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    // The children carry the description's settings, at time scale 1.
    Ekr::Anim::tKeyFrameTrackDesc settings;
    // Copies just the shared base part. It must come before the time scale is set, which it would
    // overwrite.
    static_cast<Ekr::Anim::tAnimTrackDesc&>(settings) = desc;
    settings.mTimeScale = 1.0f;
    tPitchBlendMuzzleTrackDesc own = desc;
    own.mTimeScale = 1.0f;
    return GameAnim::fPushTrack<tPitchBlendMuzzleTrack>(own, skeleton, desc.mWeapon,
                                                        {desc.mLowAnim, desc.mHighAnim}, settings);
}

void tPitchBlendMuzzleTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                                   Ekr::f32 parentWeight)
{
    // With the default range a pitch of 45 gives 135 / 180 = 0.75. If both angles are equal, a
    // pitch on them gives 0 / 0, a NaN, which ends as 1, and a pitch below them ends as 0.
    Ekr::f32 e = (mWeapon->fPitch() - mLowAngle) / (mHighAngle - mLowAngle);
    // Not below 1 (NaN included) is 1; then not above 0 is 0.
    if (!(e < 1.0f))
        e = 1.0f;
    if (!(e > 0.0f))
        e = 0.0f;
    fSetLowHigh(fChildren(), e);
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}
} // namespace Gav
