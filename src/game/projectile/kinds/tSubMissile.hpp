#pragma once

#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
// The staged missile: two seconds of launch on its launch velocity with a time factor growing
// from 0 to 2 (hits ignored), then a climb towards a random waypoint off to one side, level
// flight towards the target and a dive onto it; bounces and bursts stay the shell's.
class tSubMissile : public tDerivedLogic<tSubMissile, tShellLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tSubMissile();
    void fStep(Ekr::f32 dt) override;
    void fOnHit(Ekr::tEntity* entity) override;
    void fSetTarget(Ekr::tEntity* entity, const Ekr::Math::tVec3f& point) override;

    Ekr::s32 fCurrentStage() const noexcept { return mCurrentStage; }
    Ekr::f32 fFlightSpeed() const noexcept { return mFlightSpeed; }
    Ekr::f32 fLaunchTimer() const noexcept { return mLaunchTimer; }
    const Ekr::Math::tVec3f& fWaypoint() const noexcept { return mWaypoint; }
    const Ekr::Math::tVec3f& fDirection() const noexcept { return mDirection; }
    void fSetLaunchTimer(Ekr::f32 seconds) noexcept { mLaunchTimer = seconds; }
    void fSetCurrentStage(Ekr::s32 stage) noexcept { mCurrentStage = stage; }

private:
    Ekr::f32 mLaunchTimer = 2.0f;
    Ekr::Math::tVec3f mTargetPoint{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mStageOrigin{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mDirection{0.0f, 1.0f, 0.0f};
    Ekr::Math::tVec3f mDesiredDirection{0.0f, 1.0f, 0.0f};
    Ekr::Math::tVec3f mWaypoint{0.0f, 0.0f, 0.0f};
    Ekr::f32 mFlightSpeed = -1.0f;
    Ekr::f32 mAcceleration = 10.0f;
    Ekr::f32 mTurnBlend = 0.0f;
    Ekr::s32 mCurrentStage = -1;
};
} // namespace Gav
