#pragma once

// What a weapon asks of the shots it fires: a shot at a target, the beams of a continuous
// weapon, the reload and muzzle effects, its sound, the damage carriers and area-damage volumes
// of its effects, the drive of its volley under the shell camera, whether its line of fire is
// clear, and what a cannon's predicted arc strikes. The projectile library provides them; these
// answers are the weapons' without it: a shot uses its rounds and spawns nothing, nothing is
// heard or shown, nothing obstructs and nothing is struck.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tCannonWeapon;
class tWeapon;
struct tScreenTarget;

class tWeaponShotServices : public tService<tWeaponShotServices>
{
public:
    virtual ~tWeaponShotServices() = default;

    // Takes one shot at the target; false leaves the shot to the weapon, which uses a round.
    virtual bool fFire(tWeapon& /*weapon*/, tScreenTarget* /*target*/) { return false; }
    // A continuous weapon that begins to fire lets its old beams go and spawns one beam per
    // muzzle (true when they run) where the shots spawn beams at all.
    virtual bool fSpawnsBeams() const { return false; }
    virtual bool fSpawnBeams(tWeapon& /*weapon*/) { return false; }
    // Runs a beam from its start to its end this frame (the beam's logic takes them).
    virtual void fAimBeam(Ekr::tEntity& /*beam*/, const Ekr::Math::tVec3f& /*start*/,
                          const Ekr::Math::tVec3f& /*end*/)
    {
    }
    // The reload effect at one muzzle (script "SpawnReloadEffect").
    virtual void fSpawnReloadEffect(tWeapon& /*weapon*/, Ekr::s32 /*muzzle*/) {}
    // A sound event on the weapon's sound source.
    virtual void fPostAudioEvent(tWeapon& /*weapon*/, Ekr::u32 /*eventId*/) {}
    // A game parameter of the weapon's sound source ("PLAYER_CONTROL" as a player takes it).
    virtual void fSetAudioParam(tWeapon& /*weapon*/, const char* /*name*/, Ekr::f32 /*value*/) {}
    // A one-shot muzzle effect (flash, overcharge flash, second effect) at the launch transform
    // of a shot.
    virtual void fSpawnMuzzleEffect(tWeapon& /*weapon*/, const Ekr::tFilePathPtr& /*effect*/,
                                    const Ekr::Math::tMat3f& /*at*/)
    {
    }
    // A damage carrier below the parent: an entity carrying the weapon's hit record, below
    // which effects hurt what their area-damage volumes find; null without one.
    virtual Ekr::tEntity* fSpawnDamageCarrier(tWeapon& /*weapon*/, Ekr::tEntity& /*parent*/)
    {
        return nullptr;
    }
    // Attaches an inactive area-damage volume with the weapon's hit record to the entity (its
    // shapes mark the volume); null when none was made. The second switches it.
    virtual Ekr::tLogic* fAttachAreaDamage(tWeapon& /*weapon*/, Ekr::tEntity& /*volume*/) { return nullptr; }
    virtual void fSetAreaDamageActive(Ekr::tLogic& /*areaDamage*/, bool /*active*/) {}
    // A projectile of the volley that can burst is burst, with the frame time.
    virtual void fDriveProjectile(Ekr::tLogic& /*projectile*/, Ekr::f32 /*dt*/) {}
    // Whether static scenery stands on the segment from the muzzle to the point, the owning
    // unit's tree aside.
    virtual bool fLineOfFireBlocked(const tWeapon& /*weapon*/, const Ekr::Math::tVec3f& /*from*/,
                                    const Ekr::Math::tVec3f& /*to*/)
    {
        return false;
    }

    // A cannon's arc: the first fraction in [0, 1] at which the segment strikes ground-tagged
    // scenery, the weapon's own unit aside (false for none); whether a living enemy of the
    // weapon's unit stands within the radius of the point; and the impact marker made below
    // the root (false leaves it to the cannon, which spawns its marker scene there).
    virtual bool fArcGroundRay(const tCannonWeapon& /*weapon*/, const Ekr::Math::tVec3f& /*from*/,
                               const Ekr::Math::tVec3f& /*to*/, Ekr::f32& /*t*/)
    {
        return false;
    }
    virtual bool fArcEnemyNear(const tCannonWeapon& /*weapon*/, const Ekr::Math::tVec3f& /*point*/,
                               Ekr::f32 /*radius*/)
    {
        return false;
    }
    virtual bool fSpawnArcMarker(Ekr::tEntity& /*root*/, Ekr::tEntity*& /*marker*/) { return false; }
};
} // namespace Gav
