/*
 * Binds the projectile logic classes to script: root table slots for the classes, constant table
 * entries for the mine and guidance modes. A derived binding names its base, which has to be bound
 * earlier, so fExportProjectiles runs before bullets, shells and rockets, and fExportShells before
 * land mines, Scud missiles and sub-missiles; area damage builds on tLogic and needs none of
 * these. Plain fields are bound by member pointer, while whatever goes through a method uses one
 * of the small free functions, which take the object as their first argument and forward to it.
 */
#include "game/projectile/kinds/ProjectileScriptExports.hpp"

#include "game/projectile/tAreaDamageLogic.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/projectile/kinds/tHallwayRocketLogic.hpp"
#include "game/projectile/kinds/tLandMineLogic.hpp"
#include "game/projectile/kinds/tRocketLogic.hpp"
#include "game/projectile/kinds/tScudMissile.hpp"
#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/projectile/kinds/tSubMissile.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::ProjectileScriptExports
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::tScriptCountedAlloc;
using Ekr::tScriptDerivedClass;

bool fForceFired(tProjectileLogic& projectile)
{
    return projectile.fForceFired();
}
void fSetForceFired(tProjectileLogic& projectile, bool on)
{
    projectile.fSetForceFired(on);
}
void fInitPhysics(tProjectileLogic& projectile)
{
    projectile.fInitPhysics();
}

// Returns a reference, not a copy, so that a script writing shell.Physics.Velocity changes the
// flying shell itself. With a copy the write would be lost as soon as the temporary went away.
tShellPhysics& fPhysics(tShellLogic& shell)
{
    return shell.fPhysics();
}

s32 fCurrentStage(tSubMissile& missile)
{
    return missile.fCurrentStage();
}
void fSetCurrentStage(tSubMissile& missile, s32 stage)
{
    missile.fSetCurrentStage(stage);
}

void fSetMineType(tLandMineLogic& mine, s32 type, f32 value)
{
    mine.fSetMineType(type, value);
}
void fSetExplosion(tLandMineLogic& mine, f32 fullSize, f32 growRate, f32 edge, f32 hitPoints)
{
    mine.fSetExplosion(fullSize, growRate, edge, hitPoints);
}
bool fDetectsUnitType(tLandMineLogic& mine, s32 type)
{
    return mine.fDetectsUnitType(type);
}
void fSetDetectsUnitType(tLandMineLogic& mine, s32 type, bool detects)
{
    mine.fSetDetectsUnitType(type, detects);
}
} // namespace

void fExportProjectiles(Ekr::tScriptVm& vm)
{
    // The fields are bound by member pointer, so a script's write lands in them without passing
    // through a setter; ForceFired is the exception and goes through its accessor pair. Classes
    // derived from this one in script inherit all of these members.
    vm.fRootTable().fBind(
        "ProjectileLogic",
        tScriptDerivedClass<tProjectileLogic, Ekr::tLogic, tScriptCountedAlloc<tProjectileLogic>>(vm.fVm())
            .fVar("MinTimeMultiplier", &tProjectileLogic::mMinTimeMultiplier)
            .fVar("MaxTimeMultiplier", &tProjectileLogic::mMaxTimeMultiplier)
            .fVar("UserTimeMultiplier", &tProjectileLogic::mUserTimeMultiplier)
            .fVar("HitEffectOverride", &tProjectileLogic::mHitEffectOverride)
            .fProp("ForceFired", &fForceFired, &fSetForceFired)
            .fFunc("InitPhysics", &fInitPhysics)
            .fVar("OrientParticles", &tProjectileLogic::mOrientParticles));
}

void fExportBullets(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "BulletLogic",
        tScriptDerivedClass<tBulletLogic, tProjectileLogic, tScriptCountedAlloc<tBulletLogic>>(vm.fVm()));
}

void fExportShells(Ekr::tScriptVm& vm)
{
    // ShellPhysics gives script the members of the object that the Physics property of ShellLogic
    // hands out. It has no script base, and its three fields are the live ballistic state.
    vm.fRootTable().fBind("ShellPhysics", Ekr::tScriptClass<tShellPhysics>(vm.fVm())
                                              .fVar("Position", &tShellPhysics::mPosition)
                                              .fVar("Velocity", &tShellPhysics::mVelocity)
                                              .fVar("Gravity", &tShellPhysics::mGravity));
    // Physics gets a getter and no setter: script can change the fields of the state but cannot
    // assign another object in its place.
    vm.fRootTable().fBind(
        "ShellLogic",
        tScriptDerivedClass<tShellLogic, tProjectileLogic, tScriptCountedAlloc<tShellLogic>>(vm.fVm())
            .fVar("ShellCamSteerRate", &tShellLogic::mShellCamSteerRate)
            .fVar("BurstCount", &tShellLogic::mBurstCount)
            .fVar("BurstDamageMod", &tShellLogic::mBurstDamageMod)
            .fVar("BurstCountdown", &tShellLogic::mBurstCountdown)
            .fVar("BurstPath", &tShellLogic::mBurstPath)
            .fVar("BurstEffect", &tShellLogic::mBurstEffect)
            .fVar("BurstOffset", &tShellLogic::mBurstOffset)
            .fVar("BurstSpread", &tShellLogic::mBurstSpread)
            .fProp("Physics", &fPhysics));
}

void fExportLandMines(Ekr::tScriptVm& vm)
{
    // Derives from ShellLogic, so a mine also has the burst fields and Physics in script. The unit
    // type functions take plain integers and leave their handling to the mine.
    vm.fRootTable().fBind(
        "LandMineLogic",
        tScriptDerivedClass<tLandMineLogic, tShellLogic, tScriptCountedAlloc<tLandMineLogic>>(vm.fVm())
            .fFunc("SetMineType", &fSetMineType)
            .fFunc("SetExplosion", &fSetExplosion)
            .fFunc("DetectsUnitType", &fDetectsUnitType)
            .fFunc("SetDetectsUnitType", &fSetDetectsUnitType));
    // The values come from the native constants, so script and code cannot drift apart when one is
    // renumbered. Scripts pass them as the first argument of SetMineType.
    vm.fConstTable()
        .fSetInt("MINE_TYPE_PROXIMITY", tLandMineLogic::cMineTypeProximity)
        .fSetInt("MINE_TYPE_TIMED", tLandMineLogic::cMineTypeTimed)
        .fSetInt("MINE_TYPE_REMOTEDETONATE", tLandMineLogic::cMineTypeRemoteDetonate);
}

void fExportRockets(Ekr::tScriptVm& vm)
{
    // GuidanceMode and NextGuidanceMode are written directly as fields; scripts are expected to
    // fill them with the GUIDANCE_MODE constants bound below.
    vm.fRootTable().fBind(
        "RocketLogic",
        tScriptDerivedClass<tRocketLogic, tProjectileLogic, tScriptCountedAlloc<tRocketLogic>>(vm.fVm())
            .fVar("GuidanceMode", &tRocketLogic::mGuidanceMode)
            .fVar("NextGuidanceMode", &tRocketLogic::mNextGuidanceMode)
            .fVar("ShellCamSteerRate", &tRocketLogic::mShellCamSteerRate)
            .fVar("GuidanceKickinTimer", &tRocketLogic::mGuidanceKickinTimer)
            .fVar("ThrustDelayTimer", &tRocketLogic::mThrustDelayTimer)
            .fVar("SmoothThrust", &tRocketLogic::mSmoothThrust));
    vm.fConstTable()
        .fSetInt("GUIDANCE_MODE_STRAIGHT_FIRE", tRocketLogic::cGuidanceStraightFire)
        .fSetInt("GUIDANCE_MODE_LAZY_LOCK", tRocketLogic::cGuidanceLazyLock)
        .fSetInt("GUIDANCE_MODE_FULL_LOCK", tRocketLogic::cGuidanceFullLock);
    // Bound here because its base RocketLogic must already exist. The default constructor asks the
    // current level for its segments and targets, so the level has to be current before a script
    // makes one.
    vm.fRootTable().fBind(
        "HallwayRocket",
        tScriptDerivedClass<tHallwayRocketLogic, tRocketLogic, tScriptCountedAlloc<tHallwayRocketLogic>>(vm.fVm()));
}

void fExportScudMissile(Ekr::tScriptVm& vm)
{
    // Adds no members of its own; script sees those of ShellLogic and ProjectileLogic.
    vm.fRootTable().fBind(
        "ScudMissile", tScriptDerivedClass<tScudMissile, tShellLogic, tScriptCountedAlloc<tScudMissile>>(vm.fVm()));
}

void fExportSubMissile(Ekr::tScriptVm& vm)
{
    // CurrentStage goes through the missile's getter and setter, not to a field. A newly made
    // missile reads -1.
    vm.fRootTable().fBind(
        "SubMissile", tScriptDerivedClass<tSubMissile, tShellLogic, tScriptCountedAlloc<tSubMissile>>(vm.fVm())
                          .fProp("CurrentStage", &fCurrentStage, &fSetCurrentStage));
}

void fExportAreaDamage(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "AreaDamageLogic",
        tScriptDerivedClass<tAreaDamageLogic, Ekr::tLogic, tScriptCountedAlloc<tAreaDamageLogic>>(vm.fVm()));
    // Must follow the binding above, which is its base.
    vm.fRootTable().fBind("InstaKillAreaDamageLogic",
                          tScriptDerivedClass<tInstaKillAreaDamageLogic, tAreaDamageLogic,
                                              tScriptCountedAlloc<tInstaKillAreaDamageLogic>>(vm.fVm()));
}
} // namespace Gav::ProjectileScriptExports
