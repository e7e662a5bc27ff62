/*
 * Turns a weapon's trigger into projectiles, beams and damage carriers in the current level's
 * scene. fFire chooses the rounds or muzzles, fFireMuzzle builds a launch transform with spread,
 * and fLaunchShot spawns the projectile, gives it its damage record and motion, launches it and
 * then books the shot on the weapon and its player. The same functions are offered through one
 * shared tWeaponShotServices object, which fInstall registers and fUninstall removes. Damage
 * records come from fMakeHitRecord, which reads the weapon's state at the moment of the call, so
 * it has to run before the charge is reset.
 */
#include "game/projectile/tWeaponShots.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/math/Ballistics.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/projectile/tAreaDamageLogic.hpp"
#include "game/projectile/tBeamLogic.hpp"
#include "game/projectile/tLaserLogic.hpp"
#include "game/projectile/tRayCastQuery.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/projectile/tProjectileServices.hpp"
#include "game/weapon/tWeaponShotServices.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/weapon/bank/tBankAudioSource.hpp"
#include "game/unit/logics/tDamageDealerEntity.hpp"
#include "game/unit/damage/tDebrisLogic.hpp"
#include "game/unit/state/tShotData.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/tCannonWeapon.hpp"
#include "game/weapon/tScreenTarget.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/unit/tUnitServices.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;

namespace
{
using Ekr::Math::cDegToRad;

// The game's "Damage" log group (LOG_GROUP_DAMAGE), which tells each shot's start.
constexpr u32 cDamageLogGroup = 25;

// The identity turned to look along the direction with up (0, 1, 0), at the position.
tMat3f fLookAlong(const tVec3f& direction, const tVec3f& position)
{
    tMat3f transform = tMat3f::cIdentity;
    transform.fSetOrientation(direction, tVec3f::cYAxis);
    transform.fSetTranslation(position);
    return transform;
}

// The first strike of a cannon's predicted arc: ground-tagged scenery, the weapon's unit aside.
bool fArcGroundRay(const tCannonWeapon& weapon, const tVec3f& from, const tVec3f& to, f32& t)
{
    constexpr u32 cTagGround = 1u << 0;
    const tEntity* const owner = weapon.fInstanceParams().mOwnerEntity.fGetEntity();
    const tSceneGraph* const scene = owner != nullptr ? owner->fSceneGraph() : nullptr;
    if (scene == nullptr)
    {
        return false;
    }
    Math::tRayf segment;
    segment.mOrigin = from;
    // The extent is the whole way from start to end, so a hit's t is a fraction of it: 0.25 on a
    // segment 40 long lies 10 from the start.
    segment.mExtent = to - from;
    tRayCastQuery query(3, true);
    query.fCast(*scene, segment, tShapeEntity::fShapeSpatialSetIndex());
    bool found = false;
    for (u32 i = 0; i < query.fHitCount(); ++i)
    {
        const tRayCastQuery::tHit& hit = query.fHits()[i];
        // Anything at or below the owner in the entity tree belongs to the firing unit and can't
        // be the ground its own arc strikes.
        if (hit.mEntity == nullptr || (hit.mEntity->fGameTags() & cTagGround) == 0 || hit.mEntity == owner ||
            hit.mEntity->fHasAncestor(owner) || hit.mT < 0.0f || hit.mT > 1.0f)
        {
            continue;
        }
        // The hits are not taken to be sorted, so the smallest t is kept. The caller's t is not
        // read before the first accepted hit, and it stays untouched when the result is false.
        if (!found || hit.mT < t)
        {
            t = hit.mT;
            found = true;
        }
    }
    return found;
}

// A living unit of the enemy team of the weapon's unit stands within the radius of the point.
bool fArcEnemyNear(const tCannonWeapon& weapon, const tVec3f& point, f32 radius)
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    const tUnitLogic* const unit =
        tUnitLogic::fFromEntity(weapon.fInstanceParams().mOwnerEntity.fGetEntity());
    if (level == nullptr || unit == nullptr)
    {
        return false;
    }
    const s32 enemy = tPlayer::fEnemyTeam(unit->fTeam());
    // fAliveList is indexed by team, so a team without an enemy in the range 0 to cTeamCount - 1
    // has to leave here, before the negative value could be cast to a huge unsigned index.
    if (enemy < 0 || enemy >= static_cast<s32>(tLevelLogic::cTeamCount))
    {
        return false;
    }
    for (u32 type = 0; type < tLevelLogic::cUnitTypeCount; ++type)
    {
        const tGrowableArray<tEntityWeakPtr>& list = level->fAliveList(static_cast<u32>(enemy), type);
        for (u32 e = 0; e < list.fCount(); ++e)
        {
            tEntity* const entity = list[e].fGetEntity();
            const tUnitLogic* const other = tUnitLogic::fFromEntity(entity);
            // The distance is taken in all three axes between the point and the entity's position,
            // not its bounds, and a unit exactly on the radius counts.
            if (other != nullptr && other->fIsTargetable() &&
                (entity->fGetPosition() - point).fLength() <= radius)
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace

namespace
{
// The weapons' shots as the projectiles make them.
class tProjectileWeaponShots final : public tWeaponShotServices
{
public:
    bool fFire(tWeapon& weapon, tScreenTarget* target) override
    {
        tWeaponShots::fFire(weapon, target);
        return true;
    }
    // Through the game's sound when it takes weapons' sound, else on the weapon's own source
    // (once per event on a bank's shared one).
    void fPostAudioEvent(tWeapon& weapon, u32 eventId) override
    {
        tProjectileServices& game = tProjectileServices::fGet();
        if (game.fPlaysWeaponSounds())
        {
            game.fPostWeaponAudioEvent(weapon, eventId);
        }
        else if (tAudioSource* source = tWeaponShots::fSoundSource(weapon))
        {
            // A source shared by a bank can be asked for the same event by several weapons, hence
            // fPostOnce; a weapon's own source posts each request.
            if (tBankAudioSource* shared = fLogicCast<tBankAudioSource>(source))
            {
                shared->fPostOnce(eventId);
            }
            else
            {
                source->fPostEvent(eventId);
            }
        }
    }
    void fSetAudioParam(tWeapon& weapon, const char* name, f32 value) override
    {
        // A shared bank source is the bank's: only a weapon's own source follows it.
        if (tProjectileServices::fGet().fPlaysWeaponSounds() || weapon.fDesc().mBankAudio != 0)
        {
            return;
        }
        if (tAudioSource* source = tWeaponShots::fSoundSource(weapon))
        {
            source->fSetAudioParamByName(name, value);
        }
    }
    bool fSpawnsBeams() const override { return true; }
    bool fSpawnBeams(tWeapon& weapon) override { return tWeaponShots::fSpawnBeams(weapon); }
    void fAimBeam(tEntity& beam, const tVec3f& start, const tVec3f& end) override
    {
        // A beam scene may carry some other logic, which fSpawnBeams leaves in place; such a beam
        // is not aimed from here.
        if (tBeamLogic* logic = fLogicCast<tBeamLogic>(beam.fLogic()))
        {
            logic->fSetBeam(start, end);
        }
    }
    void fSpawnMuzzleEffect(tWeapon& weapon, const tFilePathPtr& effect, const tMat3f& at) override
    {
        tProjectileServices::fGet().fSpawnMuzzleEffect(weapon, effect, at);
    }
    void fSpawnReloadEffect(tWeapon& weapon, s32 muzzle) override
    {
        tWeaponShots::fSpawnReloadEffect(weapon, muzzle);
    }
    tEntity* fSpawnDamageCarrier(tWeapon& weapon, tEntity& parent) override
    {
        return tWeaponShots::fSpawnDamageCarrier(weapon, parent);
    }
    tLogic* fAttachAreaDamage(tWeapon& weapon, tEntity& volume) override
    {
        return tWeaponShots::fAttachAreaDamage(weapon, volume);
    }
    void fSetAreaDamageActive(tLogic& logic, bool active) override
    {
        if (tAreaDamageLogic* damage = fLogicCast<tAreaDamageLogic>(&logic))
        {
            damage->fSetActive(active);
        }
    }
    void fDriveProjectile(tLogic& logic, f32 dt) override
    {
        tProjectileLogic* const projectile = fLogicCast<tProjectileLogic>(&logic);
        if (projectile != nullptr && projectile->fCanBurst())
        {
            projectile->fBurst(dt);
        }
    }
    bool fLineOfFireBlocked(const tWeapon& weapon, const tVec3f& from, const tVec3f& to) override
    {
        return tWeaponShots::fLineOfFireBlocked(weapon, from, to);
    }
    bool fArcGroundRay(const tCannonWeapon& weapon, const tVec3f& from, const tVec3f& to, f32& t) override
    {
        // The Gav:: qualifier is needed: without it the name would find this member function first
        // and the call would recurse without end. The same holds for fArcEnemyNear below.
        return Gav::fArcGroundRay(weapon, from, to, t);
    }
    bool fArcEnemyNear(const tCannonWeapon& weapon, const tVec3f& point, f32 radius) override
    {
        return Gav::fArcEnemyNear(weapon, point, radius);
    }
};

tProjectileWeaponShots& fShots()
{
    // Built on the first call and kept until the program ends, so fInstall and fUninstall pass the
    // same object.
    static tProjectileWeaponShots shots;
    return shots;
}
} // namespace

void tWeaponShots::fInstall()
{
    tWeaponShotServices::fInstall(fShots());
    tProjectileLogic::fInstallShellCameraServices();
}

// Tells whether something that stands still lies between the two points. The first hit that passes
// all the filters ends the search, and it need not be the nearest one. Without a turret or owner
// in a scene there is nothing to test against, and the line counts as free.
bool tWeaponShots::fLineOfFireBlocked(const tWeapon& weapon, const tVec3f& from, const tVec3f& to)
{
    const tEntity* owner = weapon.fInstanceParams().mOwnerEntity.fGetEntity();
    const tEntity* turret = weapon.fInstanceParams().mTurretEntity.fGetEntity();
    const tEntity* anchor = turret != nullptr ? turret : owner;
    const tSceneGraph* sceneGraph = anchor != nullptr ? anchor->fSceneGraph() : nullptr;
    if (sceneGraph == nullptr)
    {
        return false;
    }
    Math::tRayf segment;
    segment.mOrigin = from;
    segment.mExtent = to - from;
    tRayCastQuery query(3, true);
    query.fCast(*sceneGraph, segment, tShapeEntity::fShapeSpatialSetIndex());
    for (u32 i = 0; i < query.fHitCount(); ++i)
    {
        const tRayCastQuery::tHit& hit = query.fHits()[i];
        if (hit.mT < 0.0f || hit.mT > 1.0f || hit.mEntity == nullptr)
        {
            continue;
        }
        // What the muzzle stands in (its ground, at the turret's base) is left behind.
        const Math::tAabbf box = hit.mEntity->fCombinedWorldSpaceBox();
        // The margin lets a muzzle resting on a face count as inside despite rounding: with a box
        // ending at x = 5, a muzzle at x = 5.00005 is still within 5.0001, so that box is skipped
        // when y and z also fit.
        constexpr f32 cOnFace = 1e-4f;
        if (from.x >= box.mMin.x - cOnFace && from.y >= box.mMin.y - cOnFace &&
            from.z >= box.mMin.z - cOnFace && from.x <= box.mMax.x + cOnFace &&
            from.y <= box.mMax.y + cOnFace && from.z <= box.mMax.z + cOnFace)
        {
            continue;
        }
        // The turret is tested apart from the owner, since it is not required to lie below the
        // owner in the entity tree.
        if ((owner != nullptr && (hit.mEntity == owner || hit.mEntity->fHasAncestor(owner))) ||
            (turret != nullptr && (hit.mEntity == turret || hit.mEntity->fHasAncestor(turret))))
        {
            continue;
        }
        // Units move: only what stands still obstructs.
        bool unit = false;
        // The hit can be a shape deep inside a unit, so the walk goes up through the parents until
        // one carries a unit logic or the root is passed.
        for (const tEntity* e = hit.mEntity; e != nullptr && !unit; e = e->fParent())
        {
            unit = tUnitLogic::fFromEntity(const_cast<tEntity*>(e)) != nullptr;
        }
        if (!unit)
        {
            if (tWeapon::fRenderGunObstructionsVar())
            {
                if (tDebugDraw* draw = tDebugDraw::fInstance())
                {
                    draw->fAddLine(from, from + segment.mExtent * hit.mT,
                                   Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
                }
            }
            return true;
        }
    }
    return false;
}

// Finds the weapon's sound source, making it on the first call. fSetSoundEntity stores the new
// source on the weapon, so later calls take the early return instead of stacking up sources. Null
// comes back when there is no entity to hang it on, and callers test for that.
tAudioSource* tWeaponShots::fSoundSource(tWeapon& weapon)
{
    if (tEntity* made = weapon.fSoundEntity())
    {
        return fLogicCast<tAudioSource>(made);
    }
    // The source stands at the first muzzle: its entity, the turret entity, else the owning
    // unit's.
    const tWeaponCreateParams& params = weapon.fInstanceParams();
    tEntity* at = weapon.fMuzzleEntity(0);
    if (at == nullptr)
    {
        at = params.mTurretEntity.fGetEntity();
    }
    if (at == nullptr)
    {
        at = params.mOwnerEntity.fGetEntity();
    }
    if (at == nullptr)
    {
        return nullptr;
    }
    tRefCounterPtr<tAudioSource> source(new tAudioSource("Turret Muzzle"));
    source->fAttachAndSpawn(at);
    source->fSetSwitchByName(tStringPtr("WEAPON_TYPE"), weapon.fDesc().mName);
    // Written when the source is made; later calls return the stored source without setting it
    // again, so this function does not follow a change of control.
    source->fSetAudioParamByName("PLAYER_CONTROL", weapon.fHasPlayer() ? 1.0f : 0.0f);
    weapon.fSetSoundEntity(source.fGetRawPtr());
    return source.fGetRawPtr();
}

void tWeaponShots::fUninstall()
{
    tWeaponShotServices::fUninstall(fShots());
    tProjectileLogic::fUninstallShellCameraServices();
}

// Fires one trigger pull, choosing anew for each shot: a visible loaded round first, then the
// muzzle named by the target, then the next muzzle in turn for mode 1, else all muzzles together.
// With mShotsPerTrigger 2 and 4 muzzles, mode 1 launches from 2 muzzles and the last case makes 8
// launches.
void tWeaponShots::fFire(tWeapon& weapon, tScreenTarget* target)
{
    const u32 muzzles = weapon.fInstanceParams().mMuzzleCount;
    const tWeaponDesc& desc = weapon.fDesc();
    for (u32 shot = 0; shot < desc.mShotsPerTrigger; ++shot)
    {
        // A weapon showing its rounds fires them first, each from where it sits, along the
        // turret heading raised by the barrel's pitch.
        const s32 loaded = weapon.fShowsRounds() ? weapon.fFirstLoadedRound() : -1;
        if (loaded >= 0)
        {
            const u32 m = static_cast<u32>(loaded);
            const tVec3f heading = weapon.fTurretHeading();
            tVec3f side = heading.fCross(tVec3f::cYAxis);
            const f32 sideLength = side.fLength();
            // A heading straight up or down has no cross product with the Y axis, so the X axis
            // stands in and the division by zero is avoided.
            side = sideLength > 1e-6f ? side / sideLength : tVec3f(1.0f, 0.0f, 0.0f);
            Math::tQuatf raise;
            raise.fFromAxisAngle(side, weapon.fPitch() * cDegToRad);
            const tMat3f transform = fLookAlong(raise.fRotate(heading), weapon.fRound(m)->fGetPosition());
            // A target whose entity reference is null is passed as no target, which makes
            // fLaunchShot use the weapon's own aim point and current target. The round's position
            // was read into the transform above, because the round is taken off right after the
            // launch.
            fLaunchShot(weapon, m, transform,
                        target != nullptr && !target->mEntity.fIsNull() ? target : nullptr, false);
            // Taken whether or not the launch produced a projectile. The next pass asks for the
            // first loaded round again, so a trigger of several shots works through the rounds and
            // then falls back to the muzzles.
            weapon.fTakeRound(m);
        }
        else if (target != nullptr && target->mMuzzleIndex != -1)
        {
            fFireMuzzle(weapon, static_cast<u32>(target->mMuzzleIndex), target);
        }
        else if (desc.mMuzzleMode == 1)
        {
            // The turn is advanced only when there is a muzzle to advance to.
            if (muzzles != 0)
            {
                fFireMuzzle(weapon, weapon.fAdvanceMuzzle(), target);
            }
        }
        else
        {
            for (u32 m = 0; m < muzzles; ++m)
            {
                fFireMuzzle(weapon, m, target);
            }
        }
    }
}

void tWeaponShots::fFireMuzzle(tWeapon& weapon, u32 muzzle, tScreenTarget* target)
{
    // The shot leaves the muzzle along the turret heading raised by the barrel's pitch; a
    // lock-on weapon's along the muzzle's own axis.
    // It leaves where the carrier will be.
    const tEntity* entity = weapon.fMuzzleEntity(muzzle);
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const tSceneGraph* scene = level != nullptr ? level->fSceneGraph() : nullptr;
    // The carrier's movement over one frame is added to the muzzle position: at 20 units a second
    // and a frame of 0.05 seconds the shot starts 1 unit further along. Without a scene the frame
    // time is 0 and the bare muzzle position is used.
    const tVec3f start = (entity != nullptr ? entity->fGetPosition() : weapon.fFirstMuzzlePosition()) +
                         weapon.fCarrierVelocity() * (scene != nullptr ? scene->fFrameTime() : 0.0f);
    // Aimed on screen it flies toward the point under the reticle; from a soldier's hands along
    // the muzzle, which the soldier turns; from a turret along its heading raised by the barrel's
    // pitch, a lock-on weapon's along the muzzle's own axis.
    const tUnitLogic* const unit =
        tUnitLogic::fFromEntity(weapon.fInstanceParams().mOwnerEntity.fGetEntity());
    tVec3f direction = weapon.fTurretHeading();
    // Kept apart from the direction because fApplySpread adds it to its own vertical turn, in
    // radians. Screen aim and a soldier's muzzle already include their elevation, so those
    // branches set it to 0; otherwise the barrel's pitch would be counted twice.
    f32 pitch = weapon.fPitch() * cDegToRad;
    if (weapon.fScreenAim())
    {
        const tVec3f toPoint = weapon.fScreenAimPoint() - start;
        const f32 length = toPoint.fLength();
        // An aim point that coincides with the start gives no direction, so the world's Z axis is
        // used instead of dividing by zero.
        direction = length > 1e-6f ? toPoint / length : tVec3f(0.0f, 0.0f, 1.0f);
        pitch = 0.0f;
    }
    else if (unit != nullptr && unit->fUserControllable() && entity != nullptr)
    {
        direction = entity->fGetMatrix().fZAxis();
        const f32 length = direction.fLength();
        direction = length > 1e-6f ? direction / length : weapon.fTurretHeading();
        pitch = 0.0f;
    }
    else if (weapon.fDesc().mLockCount != 0 && entity != nullptr)
    {
        direction = entity->fGetMatrix().fZAxis();
    }
    tMat3f transform = fLookAlong(direction, start);
    fApplySpread(weapon, transform, pitch);
    fLaunchShot(weapon, muzzle, transform, target != nullptr && !target->mEntity.fIsNull() ? target : nullptr,
                false);
}

// Gives the half-width of the random turn in fApplySpread. A weapon without a player takes the AI
// value whatever its spread level; a player's goes linearly from the minimum to the maximum, so
// 0.02 and 0.06 at level 0.25 give 0.03.
f32 tWeaponShots::fSpreadAngle(const tWeapon& weapon) noexcept
{
    const tWeaponDesc& desc = weapon.fDesc();
    const tWeaponOverrides* overrides = &weapon.fOverrides();
    if (!weapon.fHasPlayer())
    {
        return desc.fAISpread(overrides);
    }
    const f32 lo = desc.fSpreadMin(overrides);
    const f32 hi = desc.fSpreadMax(overrides);
    return lo + (hi - lo) * weapon.fSpreadLevel();
}

// Turns the transform's forward axis by a random yaw and pitch, plus the fixed pitch offset, and
// keeps its position. With a spread of 0.02, draws of 0.5 and -1 and an offset of 0.1, the yaw is
// 0.01 and the pitch 0.08. The result is rebuilt with the Y axis as up, so any roll in the
// incoming transform is lost.
void tWeaponShots::fApplySpread(const tWeapon& weapon, tMat3f& transform, f32 pitchOffset)
{
    const f32 s = fSpreadAngle(weapon);
    // Two draws in a fixed order: they change play, so the sync recorder sees them.
    tRandom& random = tUnitLogic::fRandom();
    // Both numbers are drawn even when the spread is 0. Skipping them, or swapping the two lines,
    // would shift the shared random sequence for whatever draws next.
    const f32 r1 = random.fFloatMinusOneToOne();
    const f32 r2 = random.fFloatMinusOneToOne();
    const tVec3f d = transform.fZAxis();
    tVec3f side = d.fCross(tVec3f::cYAxis);
    const f32 sideLength = side.fLength();
    side = sideLength > 1e-6f ? side / sideLength : tVec3f(1.0f, 0.0f, 0.0f);
    Math::tQuatf yaw;
    yaw.fFromAxisAngle(tVec3f::cYAxis, r1 * s);
    Math::tQuatf pitch;
    pitch.fFromAxisAngle(side, r2 * s + pitchOffset);
    // Pitch goes first because its axis was made perpendicular to the unturned direction; after
    // the yaw that axis would no longer fit.
    const tVec3f turned = yaw.fRotate(pitch.fRotate(d));
    const tVec3f position = transform.fTranslation();
    transform = fLookAlong(turned, position);
}

// Gives a unit direction from the launch position to the aim point. For weapon type 1 the line is
// flattened and then raised by the ballistic angle, since that angle is measured from the
// horizontal. If the solver finds no angle the flat line remains: an aim point at (30, -5, 40)
// from the launch position then gives (0.6, 0, 0.8).
tVec3f tWeaponShots::fLaunchDirection(const tWeapon& weapon, const tMat3f& transform, const tVec3f& aimPoint)
{
    const tVec3f from = transform.fTranslation();
    tVec3f d = aimPoint - from;
    if (weapon.fDesc().mWeaponType == 1)
    {
        d.y = 0.0f;
        f32 angle = 0.0f;
        if (fBallisticLaunchAngleTo(angle, weapon.fProjectileSpeed(), from, aimPoint, weapon.fGravity(),
                                    false))
        {
            tVec3f axis = d.fCross(tVec3f::cYAxis);
            const f32 length = axis.fLength();
            axis = length > 1e-6f ? axis / length : tVec3f(1.0f, 0.0f, 0.0f);
            Math::tQuatf raise;
            raise.fFromAxisAngle(axis, angle);
            d = raise.fRotate(d);
        }
    }
    const f32 length = d.fLength();
    // Reached with no length when the aim point is the launch position itself, or for weapon type
    // 1 when it lies straight above or below and flattening leaves nothing.
    return length >= 1e-6f ? d / length : transform.fZAxis();
}

// Throws out a shell casing at the muzzle's casing node. It returns null, with nothing spawned,
// when the weapon has no casing file, the muzzle index or its node is missing, or there is no
// level entity to hold the casing.
tEntity* tWeaponShots::fEjectShell(tWeapon& weapon, u32 muzzle)
{
    const tFilePathPtr file = weapon.fDesc().fShellCasingFile(&weapon.fOverrides());
    const std::vector<tWeaponCreateParams::tMuzzle>& muzzles = weapon.fInstanceParams().mMuzzles;
    const tEntity* node = muzzle < muzzles.size() ? muzzles[muzzle].mShellCasing.fGetEntity() : nullptr;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    if (file.fNull() || node == nullptr || root == nullptr)
    {
        return nullptr;
    }
    tEntity* casing = root->fSpawnChildImmediate(file);
    if (casing == nullptr)
    {
        return nullptr;
    }
    casing->fMoveToXForm(node->fGetMatrix());
    // Out toward the direction node, else straight up.
    tVec3f velocity(0.0f, 2.0f, 0.0f);
    // Indexing again needs no range check: a node was found above, which is possible only for an
    // index inside the list.
    if (const tEntity* toward = muzzles[muzzle].mShellCasingDir.fGetEntity())
    {
        // The offset itself is the velocity, so the distance between the two nodes sets the speed:
        // nodes 1.5 apart throw the casing at 1.5, against 2 for the upward default.
        velocity = toward->fGetPosition() - node->fGetPosition();
    }
    tUnitServices& host = tUnitServices::fGet();
    const tDebrisSettings* settings = host.fDebrisSettings(node->fQueryEnumValue(cEnumDebrisType, 5));
    tDebrisLogic::fSpawnOn(*casing, root, weapon.fCarrierVelocity(), velocity, 0.033333335f,
                           settings != nullptr ? *settings : tDebrisSettings());
    return casing;
}

// Gathers everything a hit needs to know about its shooter: team, multipliers, attacker, player,
// descriptor and overrides. The descriptor is passed in rather than read from the weapon, because
// a charged shot uses another one. Without an owning unit the team is 2 and the unit's damage
// multiplier is 1.
tShotData tWeaponShots::fMakeHitRecord(tWeapon& weapon, tWeaponDesc& desc)
{
    tEntity* owner = weapon.fInstanceParams().mOwnerEntity.fGetEntity();
    tUnitLogic* ownerUnit = owner != nullptr ? tUnitLogic::fFromEntity(owner) : nullptr;
    tShotData shot(ownerUnit != nullptr ? ownerUnit->fTeam() : 2);
    shot.mSource.mPlayerWeapon = weapon.fOwnerIsPlayerControlled() ? 1 : 0;
    shot.mSource.mPlayerMultiplier = weapon.fInstanceParams().mDamageScale;
    shot.mSource.mDamageMultiplier = ownerUnit != nullptr ? ownerUnit->fOutwardDamageModifier() : 1.0f;
    // Depends on the current charge, so the record has to be made before fResetCharge is called.
    shot.mSource.mFinalMultiplier = weapon.fChargeFactor();
    shot.mSource.mRemote = weapon.fRemoteFire() ? 1 : 0;
    shot.mSource.mAttacker.fReset(ownerUnit);
    // The weapon's player is the attacking player: its kills are that player's.
    if (const tPlayer* const player = weapon.fPlayer())
    {
        shot.mSource.mAttackerPlayer = tLevelServices::fGet().fPlayerIndexOf(*player);
    }
    shot.mDesc = tWeaponDescPtr(&desc);
    shot.mAlternateFire = weapon.fInstanceParams().mOvercharged != 0;
    // The unit the weapon fires for: the projectiles pass their own shooter by it.
    tEntity* const firing = weapon.fInstanceParams().mControlUnit.fGetEntity();
    // The control unit comes first when the weapon has one, else the owning unit's entity; with
    // neither, the reference is reset to null.
    shot.mOwnerUnit.fReset(firing != nullptr      ? firing
                           : ownerUnit != nullptr ? ownerUnit->fOwnerEntity()
                                                  : nullptr);
    shot.mOverrides = weapon.fOverrides();
    shot.mOverridesValid = true;
    shot.mWeapon = tWeaponPtr(&weapon);
    return shot;
}

// Hangs one beam scene under each muzzle that has an entity and registers it with the weapon. The
// result is true if at least one was spawned; muzzles without an entity are skipped, so there can
// be fewer beams than muzzles. A null file ends the loop before its first pass.
bool tWeaponShots::fSpawnBeams(tWeapon& weapon)
{
    const tFilePathPtr& file = weapon.fDesc().mBeamFile;
    bool any = false;
    for (u32 m = 0; m < weapon.fInstanceParams().mMuzzleCount && !file.fNull(); ++m)
    {
        tEntity* muzzle = weapon.fMuzzleEntity(m);
        tEntity* beam = muzzle != nullptr ? muzzle->fSpawnChildImmediate(file) : nullptr;
        if (beam == nullptr)
        {
            continue;
        }
        // The beam's logic takes the weapon's shot as its fire record once; the weapon then sets
        // its beam every frame. A scene without a logic of its own gets a laser logic, which
        // stretches the scene over the beam and hurts what the beam touches.
        tBeamLogic* logic = fLogicCast<tBeamLogic>(beam->fLogic());
        // The cast also gives null for a logic of another kind. Only a scene with no logic at all
        // gets the laser logic, so an existing one is not replaced.
        if (logic == nullptr && beam->fLogic() == nullptr)
        {
            logic = new tLaserLogic();
            beam->fAcquireLogic(logic);
        }
        if (logic != nullptr)
        {
            logic->fSetFireRecord(fMakeHitRecord(weapon, weapon.fDesc()));
        }
        weapon.fAddBeam(beam);
        any = true;
    }
    return any;
}

tEntity* tWeaponShots::fSpawnDamageCarrier(tWeapon& weapon, tEntity& parent)
{
    tHitRecord hit;
    fMakeHitRecord(weapon, weapon.fDesc()).fApplyTo(hit);
    const tRefCounterPtr<tDamageDealerEntity> carrier = tDamageDealerEntity::fCreate(hit, 0);
    // Placed before it is attached and spawned, so it enters the scene at the parent's transform.
    carrier->fMoveToXForm(parent.fGetMatrix());
    carrier->fAttachAndSpawn(&parent);
    return carrier.fGetRawPtr();
}

void tWeaponShots::fSpawnReloadEffect(tWeapon& weapon, s32 muzzle)
{
    const tFilePathPtr& file = weapon.fDesc().mReloadEffectFile;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    const u32 count = weapon.fInstanceParams().mMuzzleCount;
    if (file.fNull() || root == nullptr)
    {
        return;
    }
    // A negative or too large index means all muzzles. With 4 muzzles, index 2 runs the loop for 2
    // alone, while -1 or 4 runs it from 0 to 3. The sign is tested first, so a negative index is
    // never cast.
    const bool every = muzzle < 0 || static_cast<u32>(muzzle) >= count;
    for (u32 m = every ? 0u : static_cast<u32>(muzzle); m < (every ? count : static_cast<u32>(muzzle) + 1);
         ++m)
    {
        const tEntity* at = weapon.fMuzzleEntity(m);
        // The effect is spawned under the level's entity and only copies the muzzle's transform,
        // so it is not carried along as a child of the muzzle. No effect is spawned without a
        // muzzle entity, which keeps the use of it below valid.
        if (tEntity* effect = at != nullptr ? root->fSpawnChildImmediate(file) : nullptr)
        {
            effect->fMoveToXForm(at->fGetMatrix());
        }
    }
}

tRefCounterPtr<tEntity> tWeaponShots::fEffectCarrier(const tShotData& shot)
{
    const tWeaponDesc* desc = shot.mDesc.fGetRawPtr();
    const s32 type = desc != nullptr ? desc->mWeaponType : -1;
    // A missing descriptor gives type -1, so the type test also guards the dereference.
    tWeaponDesc* after = type == 1 || type == 2 ? desc->fAfterEffectDesc(shot.fOverrides()) : nullptr;
    if (after == nullptr)
    {
        return tRefCounterPtr<tEntity>();
    }
    tHitRecord hit;
    shot.fApplyTo(hit);
    // Set after fApplyTo, so the carrier keeps the shot's attacker data but deals the damage of
    // the after-effect descriptor. The carrier is returned unattached, leaving its placing and
    // spawning to the caller.
    hit.mWeapon = tWeaponDescPtr(after);
    return tRefCounterPtr<tEntity>(tDamageDealerEntity::fCreate(hit, 0).fGetRawPtr());
}

tLogic* tWeaponShots::fAttachAreaDamage(tWeapon& weapon, tEntity& volume)
{
    tAreaDamageLogic* damage = new tAreaDamageLogic();
    damage->fSetShotData(fMakeHitRecord(weapon, weapon.fDesc()));
    // Starts switched off; fSetAreaDamageActive turns the damage on and off later.
    damage->fSetActive(false);
    volume.fAcquireLogic(damage);
    return damage;
}

tWeaponDesc& tWeaponShots::fShotDesc(tWeapon& weapon) noexcept
{
    tWeaponDesc& desc = weapon.fDesc();
    tWeaponDesc* charged = desc.mChargedDesc.fGetRawPtr();
    // The small margin under 1 accepts a charge of 0.9995 as full despite rounding. A weapon not
    // controlled by a player uses the charged descriptor at any charge, provided it has a charge
    // stage.
    if (charged != nullptr && weapon.fHasChargeStage() &&
        (weapon.fCharge() >= 0.999f || !weapon.fOwnerIsPlayerControlled()))
    {
        return *charged;
    }
    return desc;
}

// Launches a projectile without a weapon, from a descriptor looked up by its id. The record
// therefore holds just the team, player, factor and descriptor, and no ammunition, charge or
// statistics are touched. An unknown id, a missing level or a descriptor without a projectile file
// gives null.
tProjectileLogic* tWeaponShots::fSpawnProjectile(const tMat3f& start, const tVec3f& target,
                                                 const tStringPtr& weaponId, s32 team, s32 player, f32 factor)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    tWeaponDesc* desc = weaponId.fEmpty() ? nullptr : tWeaponDescTable::fInstance().fDesc(weaponId);
    if (root == nullptr || desc == nullptr || desc->fProjectileFile().fNull())
    {
        return nullptr;
    }
    tEntity* spawned = root->fSpawnChildImmediate(desc->fProjectileFile());
    tProjectileLogic* projectile =
        spawned != nullptr ? fLogicCast<tProjectileLogic>(spawned->fLogic()) : nullptr;
    if (projectile == nullptr)
    {
        if (spawned != nullptr)
        {
            // A scene without a projectile logic can't be flown, so it is deleted rather than left
            // standing in the level.
            spawned->fDelete();
        }
        return nullptr;
    }
    const tVec3f from = start.fTranslation();
    tVec3f direction = target - from;
    // The squared length is compared, so 1e-12 stands for a distance of 1e-6. A target closer than
    // that leaves the start transform's forward axis as the direction.
    direction = direction.fLengthSquared() > 1e-12f ? direction.fNormalize() : start.fZAxis();
    spawned->fMoveToXForm(fLookAlong(direction, from));
    tShotData shot(team);
    shot.mSource.mAttackerPlayer = player;
    shot.mSource.mFinalMultiplier = factor;
    shot.mDesc = tWeaponDescPtr(desc);
    projectile->fSetShotData(shot);
    const f32 speed = desc->fProjectileSpeed();
    projectile->fSetSpeed(speed);
    projectile->fSetLaunchVelocity(direction * speed);
    projectile->fSetVelocity(direction * speed);
    projectile->fSetTarget(nullptr, target);
    if (desc->mProjectileRadius > 0.0f)
    {
        projectile->fSetProximityRadius(desc->mProjectileRadius);
    }
    projectile->fInitPhysics();
    projectile->fAttachTracers();
    projectile->fLaunch();
    return projectile;
}

// Spawns, sets up and launches one projectile, then updates the weapon and its player. Null means
// that nothing flew: those returns come before the ammunition, charge and statistics are touched.
// The transform is taken by value because re-aiming rewrites it.
tProjectileLogic* tWeaponShots::fLaunchShot(tWeapon& weapon, u32 muzzle, tMat3f transform,
                                            tScreenTarget* target, bool suppress)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    tWeaponDesc& desc = weapon.fDesc();
    const tWeaponOverrides& overrides = weapon.fOverrides();
    if (root == nullptr)
    {
        return nullptr;
    }
    // The projectile, its damage and its flash come from the shot's descriptor.
    tWeaponDesc& shotDesc = fShotDesc(weapon);
    // The aim point and the target entity.
    tLogic* targetLogic = nullptr;
    tVec3f aimPoint = weapon.fAimPoint();
    if (target != nullptr && target->mEntity.fGet() != nullptr)
    {
        targetLogic = target->mEntity.fGet();
        aimPoint = tWeapon::fTargetPoint(targetLogic);
        if (target->mReAim != 0 || weapon.fRemoteFire())
        {
            // Re-aiming replaces the direction the caller worked out, including its spread, so
            // spread is applied afresh. The pitch offset is 0 because the line to the target
            // already has its elevation.
            transform = fLookAlong(aimPoint - transform.fTranslation(), transform.fTranslation());
            fApplySpread(weapon, transform, 0.0f);
        }
    }
    else
    {
        // The weapon's current target is handed to the projectile, but the aim point stays the
        // weapon's own.
        targetLogic = weapon.fCurrentTarget();
    }

    tEntity* spawned = nullptr;
    // The game's services are asked first. If they answer true, the descriptor's scene is not
    // spawned, even when they set no entity; the shot then ends in the null return below.
    if (!tProjectileServices::fGet().fSpawnProjectile(*root, weapon, muzzle, spawned) &&
        !shotDesc.fProjectileFile(&overrides).fNull())
    {
        spawned = root->fSpawnChildImmediate(shotDesc.fProjectileFile(&overrides));
    }
    tProjectileLogic* projectile =
        spawned != nullptr ? fLogicCast<tProjectileLogic>(spawned->fLogic()) : nullptr;
    if (projectile == nullptr)
    {
        if (spawned != nullptr)
        {
            spawned->fDelete();
        }
        return nullptr;
    }
    spawned->fMoveToXForm(transform);

    // The damage source of the weapon.
    tEntity* owner = weapon.fInstanceParams().mOwnerEntity.fGetEntity();
    if (owner != nullptr)
    {
        const tUnitLogic* const unit = tUnitLogic::fFromEntity(owner);
        const tVec3f at = transform.fTranslation();
        const tVec3f from = owner->fGetPosition();
        const tVec3f facing = owner->fGetMatrix().fZAxis();
        fLogPrint(cDamageLogGroup,
                  "Shot of %s with %s from muzzle %u at (%.3f, %.3f, %.3f); the unit at (%.3f, %.3f, %.3f) "
                  "facing (%.3f, %.3f, %.3f)\n",
                  unit != nullptr ? unit->fUnitId().fCStr() : owner->fGetName(), desc.mName.fCStr(), muzzle,
                  at.x, at.y, at.z, from.x, from.y, from.z, facing.x, facing.y, facing.z);
    }
    // Made while the weapon still holds its charge; fResetCharge further down would change the
    // factor stored in the record.
    projectile->fSetShotData(fMakeHitRecord(weapon, shotDesc));
    projectile->fSetLauncher(owner);

    // An arcing shot flies its solved arc, every other the launch transform's forward axis.
    const f32 speed = shotDesc.fProjectileSpeed(&overrides);
    const tVec3f direction =
        desc.mWeaponType == 1 ? fLaunchDirection(weapon, transform, aimPoint) : transform.fZAxis();
    // Only the mInheritVelocity share of the carrier's motion is added: a shot at 100 from a
    // carrier moving at 10 the same way, with a share of 0.5, leaves at 105. fSetSpeed still gets
    // the 100.
    const tVec3f velocity = direction * speed + weapon.fCarrierVelocity() * shotDesc.mInheritVelocity;
    projectile->fSetSpeed(speed);
    projectile->fSetLaunchVelocity(velocity);
    projectile->fSetVelocity(velocity);
    projectile->fSetTarget(targetLogic != nullptr ? targetLogic->fOwnerEntity() : nullptr, aimPoint);
    if (shotDesc.mProjectileRadius > 0.0f)
    {
        projectile->fSetProximityRadius(shotDesc.mProjectileRadius);
    }
    // Shot data, velocity, target and radius are all set by now, so physics, tracers and launch
    // start from a complete projectile. fSpawnProjectile keeps the same order.
    projectile->fInitPhysics();
    projectile->fAttachTracers();
    projectile->fLaunch();
    weapon.fAddLiveProjectile(projectile);
    weapon.fResetCharge();
    weapon.fAddToVolley(projectile);

    // With mFirePerMuzzle set, or with suppress, the projectile still flies and counts in the
    // statistics below, but this function uses no ammunition, ejects no casing and plays no muzzle
    // effect or sound.
    if (desc.mFirePerMuzzle == 0)
    {
        if (!suppress)
        {
            // The muzzle's effects, light and recoil: they are the weapon's, so a shot shows
            // them once (the projectile's own spawn shows no second flash).
            weapon.fOnShotFired(muzzle, transform);
            weapon.fUseAmmo(1);
            fEjectShell(weapon, muzzle);
            // A running fire loop already covers this shot, and otherwise fFireSoundDue decides
            // whether this muzzle is to sound.
            if (!weapon.fFireLoopPlaying() && weapon.fFireSoundDue(muzzle))
            {
                weapon.fOnFireStart();
            }
        }
    }
    weapon.fMarkShellCamEligible();
    if (tPlayer* player = weapon.fPlayer())
    {
        // Every round counts towards the player's statistics of shots.
        tGameSessionStats& stats = player->fStats();
        stats.fIncStat(SessionStatIds::fAmmoExpended(), 1.0f);
        if (!desc.mShotStat.fEmpty())
        {
            stats.fIncStat(desc.mShotStat, 1.0f);
        }
        for (const tStringPtr& stat : weapon.fPlayerShotStats())
        {
            stats.fIncStat(stat, 1.0f);
        }
        weapon.fRefreshAmmoHud();
    }
    // The shot's origin in the firing unit's frame.
    tVec3f origin = transform.fTranslation();
    if (owner != nullptr)
    {
        // The inverse matrix takes out the unit's place and turn: a shot from (12, 2, 5) by an
        // unturned, unscaled unit at (10, 0, 5) is recorded as (2, 2, 0). Without an owner the
        // world position is kept.
        origin = owner->fGetMatrix().fInverse().fXformPoint(origin);
    }
    weapon.fSetShotRecord(velocity, origin, spawned);
    return projectile;
}
} // namespace Gav
