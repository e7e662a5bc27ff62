/*
 * Builds the burn once at spawn in its idle state and afterwards only switches and moves it. The
 * muzzle overrides start and stop the burn through mBurning, which fUpdate and the clean-up also
 * read. Starting and stopping switch the area damage and sounds at once, while the effects'
 * emission is left to fUpdate. The target is chosen when the burn starts, and each later update
 * moves the burn scene and its sound source to mBurnPoint.
 */
#include "game/weapon/tLaserBurnWeapon.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/weapon/tWeaponShotServices.hpp"

namespace Gav
{
using namespace Ekr;

tLaserBurnWeapon::~tLaserBurnWeapon() = default;

void tLaserBurnWeapon::fOnSpawn()
{
    tDirectFireWeapon::fOnSpawn();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    // A burn that already exists is kept, so a repeated spawn call does not build a second one.
    if (mBurnEntity || root == nullptr)
    {
        return;
    }
    tWeaponShotServices& shots = tWeaponShotServices::fGet();
    tEntity* parent = root;
    if (tEntity* carrier = shots.fSpawnDamageCarrier(*this, *root))
    {
        mBurnCarrier = tRefCounterPtr<tEntity>(carrier);
        parent = carrier;
    }
    tEntity* burn = parent->fSpawnChildImmediate(tFilePathPtr(cBurnScene));
    if (burn == nullptr)
    {
        // The burn still follows its point and sounds; nothing in it hurts.
        fLogPrint(LOG_GROUP_NONE, "Laser burn: the scene %s did not spawn\n", cBurnScene);
        burn = new tEntity();
        burn->fAttachAndSpawn(parent);
    }
    mBurnEntity = tRefCounterPtr<tEntity>(burn);
    Effects::tFxSystemCollector(mBurnEffects).fVisitTree(*burn);
    mBurnEffects.fPauseAll(false);
    fSetBurnEmission(0.0f);
    if (tLogic* damage = shots.fAttachAreaDamage(*this, *burn))
    {
        mBurnDamage.fReset(damage);
    }
    fSetBurnDamageActive(false);
    mBurnAudio = tRefCounterPtr<tAudioSource>(new tAudioSource("Laser Burn"));
    // The sound source hangs on the root and not on the burn, so fUpdate has to move it and
    // fReleaseBurn has to delete it separately.
    mBurnAudio->fAttachAndSpawn(root);
}

void tLaserBurnWeapon::fReleaseBurn()
{
    if (mBurnAudio && mBurning != 0)
    {
        mBurnAudio->fPostEvent(cBurnSourceStopEvent);
    }
    mBurnEffects.fStopAll();
    mBurnDamage.fUnlink();
    // The burn goes before the carrier it may hang below. Releasing the pointers also lets a later
    // fOnSpawn build a new burn.
    for (tRefCounterPtr<tEntity>* entity : {&mBurnEntity, &mBurnCarrier})
    {
        if (*entity)
        {
            (*entity)->fDelete();
            entity->fRelease();
        }
    }
    if (mBurnAudio)
    {
        mBurnAudio->fDelete();
        mBurnAudio.fRelease();
    }
}

void tLaserBurnWeapon::fOnDelete()
{
    // Must come before mBurning is cleared, because fReleaseBurn reads the flag to decide whether
    // the stop event is due.
    fReleaseBurn();
    mBurning = 0;
    tDirectFireWeapon::fOnDelete();
}

void tLaserBurnWeapon::fSetBurnDamageActive(bool active)
{
    if (tLogic* damage = mBurnDamage.fGet())
    {
        tWeaponShotServices::fGet().fSetAreaDamageActive(*damage, active);
    }
}

void tLaserBurnWeapon::fSetBurnEmission(f32 emission)
{
    for (u32 i = 0; i < mBurnEffects.fCount(); ++i)
    {
        mBurnEffects[i]->fSetEmissionPercent(emission);
    }
}

void tLaserBurnWeapon::fBeginMuzzleFire(u32 muzzle)
{
    // Further muzzles that begin during a burn leave it alone; a restart would put the path
    // distance back to 0.
    if (mBurning == 0)
    {
        fStartBurn();
    }
    tDirectFireWeapon::fBeginMuzzleFire(muzzle);
}

void tLaserBurnWeapon::fEndMuzzleFire(u32 muzzle)
{
    if (mBurning != 0)
    {
        fStopBurn();
    }
    tDirectFireWeapon::fEndMuzzleFire(muzzle);
}

void tLaserBurnWeapon::fStartBurn()
{
    mBurning = 1;
    fSetBurnDamageActive(true);
    tLogic* target = fAITargetOverride() != nullptr ? fAITargetOverride() : fCurrentTarget();
    mTargetPath.fReset(fLogicCast<tPathEntity>(target));
    mPathDistance = 0.0f;
    mBurnPoint = fAimPoint();
    // The aim point set above stands unless the target is a path entity; the cast leaves
    // mTargetPath null for other targets.
    if (const tPathEntity* path = fLogicCast<tPathEntity>(mTargetPath.fGet()))
    {
        mBurnPoint = path->fGetPosition();
    }
    fPostAudioEvent(cBurnStartEvent);
    if (mBurnAudio)
    {
        mBurnAudio->fPostEvent(cBurnSourceStartEvent);
    }
}

void tLaserBurnWeapon::fStopBurn()
{
    mBurning = 0;
    fSetBurnDamageActive(false);
    fPostAudioEvent(cBurnStopEvent);
    if (mBurnAudio)
    {
        mBurnAudio->fPostEvent(cBurnSourceStopEvent);
    }
}

void tLaserBurnWeapon::fUpdate(f32 dt)
{
    tDirectFireWeapon::fUpdate(dt);
    if (mBurning == 0)
    {
        fSetBurnEmission(0.0f);
        return;
    }
    if (const tPathEntity* path = fLogicCast<tPathEntity>(mTargetPath.fGet()))
    {
        // With a dt of 0.5 the burn advances 5 units. fPointAlongPath writes the new position into
        // mBurnPoint.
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
    else
    {
        // Also reached when the path entity disappears during the burn, since mTargetPath is a
        // weak link.
        mBurnPoint = fAimPoint();
    }
    for (tEntity* entity : {static_cast<tEntity*>(mBurnEntity.fGetRawPtr()),
                            static_cast<tEntity*>(mBurnAudio.fGetRawPtr())})
    {
        if (entity != nullptr)
        {
            entity->fMoveTo(mBurnPoint);
        }
    }
    // Tested again because ending the fire above can stop the burn; the next update then sets the
    // emission to 0.
    if (mBurning != 0)
    {
        fSetBurnEmission(1.0f);
    }
}
} // namespace Gav
