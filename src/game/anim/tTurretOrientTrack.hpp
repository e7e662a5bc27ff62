#pragma once

// The turret orient track (script class "TurretOrientTrack"): an orient track that turns a turret
// about its vertical axis from where it faces towards where it wants to aim, always smoothly, at
// the turn rate of its unit table row. While a local player controls the turret it keeps its last
// turn. Every such track carries the tag "TurretOrientTrackTag"; a push blends the ones already
// on the skeleton out over 0.125 s.

#include "engine/anim/tracks/tOrientTrack.hpp"

namespace Gav
{
class tTurretLogic;

class tTurretOrientTrackDesc : public Ekr::Anim::tOrientTrackDesc
{
public:
    tTurretLogic* mTurret = nullptr;
};

class tTurretOrientTrack final : public Ekr::Anim::tOrientTrack
{
public:
    static constexpr Ekr::f32 cReplaceBlendOut = 0.125f;

    explicit tTurretOrientTrack(const tTurretOrientTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;

    static const Ekr::tStringPtr& fTag();
    // Null, with nothing changed, without a turret.
    static tTurretOrientTrack* fPush(const tTurretOrientTrackDesc& desc,
                                     Ekr::Anim::tAnimatedSkeleton& skeleton);

private:
    tTurretLogic* mTurret;
};
} // namespace Gav
