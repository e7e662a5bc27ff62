#include "game/weapon/tLaserBurnWeapon.hpp"

#include "engine/scene/world/tPathEntity.hpp"

namespace Gav
{
using namespace Ekr;

bool tLaserBurnWeapon::fBeginFire(tScreenTarget* target, bool remote)
{
    const bool began = tDirectFireWeapon::fBeginFire(target, remote);
    if (began && mBurning == 0)
    {
        fStartBurn();
    }
    return began;
}

void tLaserBurnWeapon::fEndFire()
{
    if (mBurning != 0)
    {
        fStopBurn();
    }
    tDirectFireWeapon::fEndFire();
}

void tLaserBurnWeapon::fStartBurn()
{
    mBurning = 1;
    tLogic* target = fAITargetOverride() != nullptr ? fAITargetOverride() : fCurrentTarget();
    mTargetPath.fReset(fLogicCast<tPathEntity>(target));
    mPathDistance = 0.0f;
    mBurnPoint = fAimPoint();
    if (const tPathEntity* path = fLogicCast<tPathEntity>(mTargetPath.fGet()))
    {
        mBurnPoint = path->fGetPosition();
    }
    fPostAudioEvent(cBurnStartEvent);
}

void tLaserBurnWeapon::fStopBurn()
{
    mBurning = 0;
    fPostAudioEvent(cBurnStopEvent);
}

void tLaserBurnWeapon::fUpdate(f32 dt)
{
    tDirectFireWeapon::fUpdate(dt);
    if (mBurning == 0)
    {
        return;
    }
    const tPathEntity* path = fLogicCast<tPathEntity>(mTargetPath.fGet());
    if (path == nullptr)
    {
        mBurnPoint = fAimPoint();
        return;
    }
    mPathDistance += cPathSpeed * dt;
    if (!path->fPointAlongPath(mPathDistance, mBurnPoint))
    {
        // Past the path's end: the burn stays on its last point and the fire ends.
        if (fAIFireOverride())
        {
            fSetAIFireOverride(false);
        }
        fEndFire();
    }
}
} // namespace Gav
