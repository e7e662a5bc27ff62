#include "game/anim/tTurretOrientTrack.hpp"

#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/weapon/ThirtiethRate.hpp"

namespace Gav
{
namespace
{
Ekr::Anim::tOrientTrackDesc fTurretSettings(const tTurretOrientTrackDesc& desc)
{
    Ekr::Anim::tOrientTrackDesc settings = desc;
    settings.mRotateSpeed = desc.mTurret != nullptr ? desc.mTurret->fTableTurnRate() : 0.0f;
    settings.mTag = tTurretOrientTrack::fTag();
    return settings;
}
} // namespace

tTurretOrientTrack::tTurretOrientTrack(const tTurretOrientTrackDesc& desc)
    : tOrientTrack(fTurretSettings(desc)), mTurret(desc.mTurret)
{
}

const Ekr::tStringPtr& tTurretOrientTrack::fTag()
{
    static const Ekr::tStringPtr tag("TurretOrientTrackTag");
    return tag;
}

Ekr::Rtti::tClassId tTurretOrientTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tTurretOrientTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tOrientTrack::fQueryDerived(id);
}

tTurretOrientTrack* tTurretOrientTrack::fPush(const tTurretOrientTrackDesc& desc,
                                              Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    if (desc.mTurret == nullptr)
    {
        return nullptr;
    }
    const Ekr::Anim::tAnimTrackList& children = skeleton.fRootTrack().fChildren();
    for (Ekr::u32 i = 0; i < children.fCount(); ++i)
    {
        if (children[i]->fTag() == fTag())
        {
            children[i]->fBeginBlendOut(cReplaceBlendOut);
        }
    }
    const Ekr::tRefCounterPtr<tTurretOrientTrack> track(new tTurretOrientTrack(desc));
    skeleton.fPushTrack(track.fGetRawPtr());
    return track.fGetRawPtr();
}

void tTurretOrientTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                               Ekr::f32 parentWeight)
{
    if (!mTurret->fTurnedByItsTracks())
    {
        return;
    }
    const Ekr::tEntity* entity = mTurret->fOwnerEntity();
    const Ekr::Math::tVec3f forward =
        entity != nullptr ? entity->fGetMatrix().fZAxis() : Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f);
    Ekr::Anim::tOrientTrackDesc& orient = fOrient();
    orient.mSourceVector = mTurret->fToAimFrame(forward);
    orient.mTargetVector = mTurret->fDesiredAimDirection();
    orient.mAlwaysSmooth = 1;
    // The turn takes the rate's share of the angle left each second as a thirtieth of a second
    // takes dt x rate of it, so that a turn lasts as long at every frame step: the orient step is
    // handed the step whose plain share (dt x rate) is that.
    const Ekr::f32 speed = orient.mRotateSpeed;
    const Ekr::f32 step =
        speed > 0.0f ? ThirtiethRate::fShareOfStep(speed * ThirtiethRate::cThirtieth, dt) / speed : dt;
    tOrientTrack::fStep(skeleton, step, wrap, parentWeight);
}
} // namespace Gav
