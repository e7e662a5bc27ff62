#pragma once

// What projectiles and the shots that launch them ask of the game: impact effects, their sound,
// tracers, the sticks that steer a shell under its camera, the special camera tint, the
// projectile scene of a shot, muzzle flashes, weapons' sound and the shell cameras' film
// exposure, and the hallway-rocket mini-game's effect, rumble and tutorial event. The
// application provides them; these answers are the game's without it: nothing is played and the
// projectiles and weapons use their own sources and files.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tHallwayRocketLogic;
class tPlayer;
class tProjectileLogic;
class tWeapon;
struct tShotData;

class tProjectileServices : public tService<tProjectileServices>
{
public:
    virtual ~tProjectileServices() = default;

    // The weapon-effect spawner: an impact effect by name.
    virtual void fSpawnWeaponEffect(const Ekr::tStringPtr& /*name*/, const Ekr::Math::tMat3f& /*transform*/,
                                    Ekr::s32 /*surfaceType*/, const Ekr::Math::tVec3f& /*normal*/,
                                    const Ekr::Math::tVec3f& /*direction*/, const tShotData& /*shot*/)
    {
    }
    // An effect its owner keeps in place: spawned like an impact effect, giving back the first
    // entity it made (null for none), which the owner moves and deletes.
    virtual Ekr::tEntity* fSpawnHeldWeaponEffect(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform,
                                                 Ekr::s32 surfaceType, const Ekr::Math::tVec3f& normal,
                                                 const Ekr::Math::tVec3f& direction, const tShotData& shot)
    {
        fSpawnWeaponEffect(name, transform, surfaceType, normal, direction, shot);
        return nullptr;
    }
    // The projectiles' sound goes through the game (switches, then the event); without it each
    // projectile plays on its own source.
    virtual bool fPlaysProjectileSounds() const { return false; }
    virtual void fAudioSwitch(tProjectileLogic& /*projectile*/, const char* /*switchName*/,
                              Ekr::s32 /*value*/)
    {
    }
    virtual void fPostAudioEvent(tProjectileLogic& /*projectile*/, Ekr::u32 /*eventId*/) {}
    // Tracers: whether the game shows them at all, the number of tracer types, the tracers alive
    // now, and a new tracer of the type on the projectile entity (true when one was made);
    // stopping them at the end.
    virtual bool fShowsTracers() const { return false; }
    virtual Ekr::u32 fTracerTypeCount() const { return 0; }
    virtual Ekr::s32 fLiveTracerCount() const { return 0; }
    virtual bool fAddTracer(tProjectileLogic& /*projectile*/, Ekr::u32 /*tracerType*/) { return false; }
    virtual void fStopTracers(tProjectileLogic& /*projectile*/) {}
    // The subjective generator for looks (the tracer budget).
    virtual Ekr::f32 fSubjectiveRand() { return 0.5f; }
    // The player's aim and move sticks for steering under the shell camera (false: no input);
    // without the game's (fReadsSticks false) the user's pad is read, the right stick aiming.
    virtual bool fReadsSticks() const { return false; }
    virtual bool fSticks(tPlayer& /*player*/, Ekr::Math::tVec2f& /*aim*/, Ekr::Math::tVec2f& /*move*/)
    {
        return false;
    }
    // The special camera tint of the viewport's post effects in force; false for none, and the
    // projectile then answers as any logic.
    virtual bool fSpecialCamTint(Ekr::u32 /*viewport*/, Ekr::Math::tVec4f& /*tint*/) { return false; }

    // Spawns the projectile scene of the weapon's descriptor for a shot from the muzzle below
    // the level root (null when nothing was made); false leaves it to the shot, which spawns the
    // descriptor's projectile file there.
    virtual bool fSpawnProjectile(Ekr::tEntity& /*root*/, tWeapon& /*weapon*/, Ekr::u32 /*muzzle*/,
                                  Ekr::tEntity*& /*spawned*/)
    {
        return false;
    }
    // The muzzle flash of a shot at the muzzle transform; nothing is shown without the game's.
    virtual void fSpawnMuzzleEffect(tWeapon& /*weapon*/, const Ekr::tFilePathPtr& /*effect*/,
                                    const Ekr::Math::tMat3f& /*at*/)
    {
    }
    // The weapons' sound events go through the game; without it they play on the weapon's
    // own source.
    virtual bool fPlaysWeaponSounds() const { return false; }
    virtual void fPostWeaponAudioEvent(tWeapon& /*weapon*/, Ekr::u32 /*eventId*/) {}
    // The film exposure scale of the player's viewport: the shell cameras' death flash.
    virtual void fFilmExposure(tPlayer* /*player*/, Ekr::f32 /*scale*/) {}

    // The hallway-rocket mini-game: the passed-target effect, the pad's rumble, tutorial events.
    virtual void fPlayHallwayEffect(tHallwayRocketLogic& /*rocket*/, const char* /*effect*/) {}
    virtual void fRumble(tHallwayRocketLogic& /*rocket*/, Ekr::f32 /*strength*/) {}
    virtual void fHallwayTutorialEvent(Ekr::u32 /*event*/) {}
};
} // namespace Gav
