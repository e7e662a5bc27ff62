#pragma once

// What a weapon does when it shoots: the trigger pull takes the descriptor's shots per trigger
// from its muzzles (all at once, or in turn in alternate muzzle mode), each muzzle builds its
// launch transform along the turret heading raised by the barrel's pitch with the random
// spread, and the launch spawns the descriptor's projectile with the weapon's damage source
// and uses one round. Installed as the weapons' shot hook; main thread only.
//
// A muzzle stands at its entity where the unit's scene has one, else at the weapon's first
// muzzle position (the turret entity, else the owning unit's entity).

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"

#include <functional>

namespace Ekr
{
class tAudioSource;
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tProjectileLogic;
class tWeapon;
struct tShotData;
class tWeaponDesc;
struct tScreenTarget;

class tWeaponShots
{
public:
    // Installs the projectiles as the weapons' shots (tWeaponShotServices) and the shell
    // cameras' shells (tShellCameraServices); fUninstall takes them away. What the shots ask of
    // the game goes to tProjectileServices.
    static void fInstall();
    static void fUninstall();
    // Whether static scenery (an entity with no unit above it, outside the weapon's own unit)
    // stands on the segment; installed as the weapons' line-of-fire test. Scenery holding the
    // segment's start does not count: muzzles stand at their turret's base, on the ground.
    static bool fLineOfFireBlocked(const tWeapon& weapon, const Ekr::Math::tVec3f& from,
                                   const Ekr::Math::tVec3f& to);
    // The weapon's own source named "Turret Muzzle" at its first muzzle, made on first use with
    // the "WEAPON_TYPE" switch set to the descriptor's name and "PLAYER_CONTROL" at 0; null
    // for a weapon standing nowhere.
    static Ekr::tAudioSource* fSoundSource(tWeapon& weapon);

    // One trigger pull.
    static void fFire(tWeapon& weapon, tScreenTarget* target);
    // One muzzle's shot: the launch transform and the launch.
    static void fFireMuzzle(tWeapon& weapon, Ekr::u32 muzzle, tScreenTarget* target);
    // Spawns the projectile and does the shot's bookkeeping; null when nothing was spawned
    // (no level, no projectile scene, or a scene without a projectile logic), and then no round
    // is used.
    static tProjectileLogic* fLaunchShot(tWeapon& weapon, Ekr::u32 muzzle, Ekr::Math::tMat3f transform,
                                         tScreenTarget* target, bool suppress);
    // A shot no weapon fires (a barrage's shell): the projectile of the weapon id's descriptor
    // below the level root at the start, turned and flying straight at the target, of the team,
    // the player (its id, -1 for none) and the damage factor; null without a level, a
    // descriptor, its projectile file or a projectile logic in that scene.
    static tProjectileLogic* fSpawnProjectile(const Ekr::Math::tMat3f& start, const Ekr::Math::tVec3f& target,
                                              const Ekr::tStringPtr& weaponId, Ekr::s32 team, Ekr::s32 player,
                                              Ekr::f32 factor);
    // A spent casing: the descriptor's shell-casing scene at the muzzle's casing node below the
    // level, thrown toward the node's direction node (else up at 2) as debris of the type the
    // node's enumeration 14 names (5 without); null without scene, node or level.
    static constexpr Ekr::s32 cEnumDebrisType = 14;
    static Ekr::tEntity* fEjectShell(tWeapon& weapon, Ekr::u32 muzzle);
    // The weapon's damage source with the descriptor: team and attacker of the owning unit,
    // the player-weapon flag, the multipliers (the player's, the unit's outward one, the
    // charge factor), the remote flag, the overcharge flag and a copy of the overrides.
    static tShotData fMakeHitRecord(tWeapon& weapon, tWeaponDesc& desc);
    // One beam scene below each muzzle entity, each with a beam logic carrying the hit record;
    // false when none spawned (no file, no muzzle entities or the scene not loaded).
    static bool fSpawnBeams(tWeapon& weapon);
    // A damage carrier below the parent at its placement, carrying the weapon's hit record.
    static Ekr::tEntity* fSpawnDamageCarrier(tWeapon& weapon, Ekr::tEntity& parent);
    // The descriptor's reload effect below the level root at the muzzle's world transform, at
    // every muzzle for -1 or any index past the muzzles (script "SpawnReloadEffect").
    static void fSpawnReloadEffect(tWeapon& weapon, Ekr::s32 muzzle);
    // The carrier an effect of the shot plays below (its spawn parent): for the shells of
    // cannons and mortars (weapon types 1 and 2) an entity carrying the shot's damage source
    // with the descriptor's after-effect descriptor (the overrides' replacement when they hold
    // one), so that the effect's area-damage volumes hurt; null for other shots or without an
    // after-effect descriptor. Not yet attached.
    static Ekr::tRefCounterPtr<Ekr::tEntity> fEffectCarrier(const tShotData& shot);
    // An inactive area-damage volume with the weapon's hit record on the entity.
    static Ekr::tLogic* fAttachAreaDamage(tWeapon& weapon, Ekr::tEntity& volume);
    // The descriptor a shot is made of: a charging weapon's charged descriptor for a full
    // charge (0.999 or more) or when no player with a user holds it, else its own.
    static tWeaponDesc& fShotDesc(tWeapon& weapon) noexcept;
    // The spread angle in radians: the descriptor's AI spread without a player, else between
    // the (zoomed) spread pair by the weapon's spread level.
    static Ekr::f32 fSpreadAngle(const tWeapon& weapon) noexcept;
    // Turns the transform's forward axis by two draws in [-1, 1) of the objective generator
    // times the spread, in yaw about up and in pitch (plus the offset) about the side axis.
    static void fApplySpread(const tWeapon& weapon, Ekr::Math::tMat3f& transform, Ekr::f32 pitchOffset);
    // The launch direction from the transform to the aim point: for an arcing weapon (type 1)
    // flattened and raised by the launch angle that reaches the point, flat when none does.
    static Ekr::Math::tVec3f fLaunchDirection(const tWeapon& weapon, const Ekr::Math::tMat3f& transform,
                                              const Ekr::Math::tVec3f& aimPoint);
};
} // namespace Gav
