#pragma once

// The weapon shot services a test gives the answers it sets: the shot side of a weapon
// (mFire and the rest) and what a cannon's arc strikes (mGroundRay, mEnemyNear, mSpawnMarker).

#include "game/services/tFakeService_test.hpp"
#include "game/weapon/tWeaponShotServices.hpp"

#include <functional>

namespace Gav
{
class tFakeWeaponShotServices : public tFakeService<tWeaponShotServices>
{
public:
    using tFakeService::tFakeService;

    std::function<void(tWeapon&, tScreenTarget*)> mFire;
    std::function<bool(tWeapon&)> mSpawnBeams;
    std::function<void(Ekr::tEntity& beam, const Ekr::Math::tVec3f& start, const Ekr::Math::tVec3f& end)>
        mAimBeam;
    std::function<void(tWeapon&, Ekr::s32 muzzle)> mSpawnReloadEffect;
    std::function<void(tWeapon&, Ekr::u32 eventId)> mPostAudioEvent;
    std::function<void(tWeapon&, const char* name, Ekr::f32 value)> mSetAudioParam;
    std::function<void(tWeapon&, const Ekr::tFilePathPtr& effect, const Ekr::Math::tMat3f& at)>
        mSpawnMuzzleEffect;
    std::function<Ekr::tEntity*(tWeapon&, Ekr::tEntity& parent)> mSpawnDamageCarrier;
    std::function<Ekr::tLogic*(tWeapon&, Ekr::tEntity& volume)> mAttachAreaDamage;
    std::function<void(Ekr::tLogic& areaDamage, bool active)> mSetAreaDamageActive;
    std::function<void(Ekr::tLogic& projectile, Ekr::f32 dt)> mDriveProjectile;
    std::function<bool(const tWeapon&, const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& to)>
        mLineOfFire;
    std::function<bool(const tCannonWeapon& weapon, const Ekr::Math::tVec3f& from,
                       const Ekr::Math::tVec3f& to, Ekr::f32& t)>
        mGroundRay;
    std::function<bool(const tCannonWeapon& weapon, const Ekr::Math::tVec3f& point, Ekr::f32 radius)>
        mEnemyNear;
    std::function<Ekr::tEntity*(Ekr::tEntity& root)> mSpawnMarker;

    bool fFire(tWeapon& weapon, tScreenTarget* target) override
    {
        if (!mFire)
        {
            return fBase().fFire(weapon, target);
        }
        mFire(weapon, target);
        return true;
    }
    bool fSpawnsBeams() const override { return mSpawnBeams || fBase().fSpawnsBeams(); }
    bool fSpawnBeams(tWeapon& weapon) override
    {
        return mSpawnBeams ? mSpawnBeams(weapon) : fBase().fSpawnBeams(weapon);
    }
    void fAimBeam(Ekr::tEntity& beam, const Ekr::Math::tVec3f& start, const Ekr::Math::tVec3f& end) override
    {
        mAimBeam ? mAimBeam(beam, start, end) : fBase().fAimBeam(beam, start, end);
    }
    void fSpawnReloadEffect(tWeapon& weapon, Ekr::s32 muzzle) override
    {
        mSpawnReloadEffect ? mSpawnReloadEffect(weapon, muzzle) : fBase().fSpawnReloadEffect(weapon, muzzle);
    }
    void fPostAudioEvent(tWeapon& weapon, Ekr::u32 eventId) override
    {
        mPostAudioEvent ? mPostAudioEvent(weapon, eventId) : fBase().fPostAudioEvent(weapon, eventId);
    }
    void fSetAudioParam(tWeapon& weapon, const char* name, Ekr::f32 value) override
    {
        mSetAudioParam ? mSetAudioParam(weapon, name, value) : fBase().fSetAudioParam(weapon, name, value);
    }
    void fSpawnMuzzleEffect(tWeapon& weapon, const Ekr::tFilePathPtr& effect,
                            const Ekr::Math::tMat3f& at) override
    {
        mSpawnMuzzleEffect ? mSpawnMuzzleEffect(weapon, effect, at)
                           : fBase().fSpawnMuzzleEffect(weapon, effect, at);
    }
    Ekr::tEntity* fSpawnDamageCarrier(tWeapon& weapon, Ekr::tEntity& parent) override
    {
        return mSpawnDamageCarrier ? mSpawnDamageCarrier(weapon, parent)
                                   : fBase().fSpawnDamageCarrier(weapon, parent);
    }
    Ekr::tLogic* fAttachAreaDamage(tWeapon& weapon, Ekr::tEntity& volume) override
    {
        return mAttachAreaDamage ? mAttachAreaDamage(weapon, volume)
                                 : fBase().fAttachAreaDamage(weapon, volume);
    }
    void fSetAreaDamageActive(Ekr::tLogic& areaDamage, bool active) override
    {
        mSetAreaDamageActive ? mSetAreaDamageActive(areaDamage, active)
                             : fBase().fSetAreaDamageActive(areaDamage, active);
    }
    void fDriveProjectile(Ekr::tLogic& projectile, Ekr::f32 dt) override
    {
        mDriveProjectile ? mDriveProjectile(projectile, dt) : fBase().fDriveProjectile(projectile, dt);
    }
    bool fLineOfFireBlocked(const tWeapon& weapon, const Ekr::Math::tVec3f& from,
                            const Ekr::Math::tVec3f& to) override
    {
        return mLineOfFire ? mLineOfFire(weapon, from, to) : fBase().fLineOfFireBlocked(weapon, from, to);
    }
    bool fArcGroundRay(const tCannonWeapon& weapon, const Ekr::Math::tVec3f& from,
                       const Ekr::Math::tVec3f& to, Ekr::f32& t) override
    {
        return mGroundRay ? mGroundRay(weapon, from, to, t) : fBase().fArcGroundRay(weapon, from, to, t);
    }
    bool fArcEnemyNear(const tCannonWeapon& weapon, const Ekr::Math::tVec3f& point, Ekr::f32 radius) override
    {
        return mEnemyNear ? mEnemyNear(weapon, point, radius) : fBase().fArcEnemyNear(weapon, point, radius);
    }
    bool fSpawnArcMarker(Ekr::tEntity& root, Ekr::tEntity*& marker) override
    {
        if (!mSpawnMarker)
        {
            return fBase().fSpawnArcMarker(root, marker);
        }
        marker = mSpawnMarker(root);
        return true;
    }
};
} // namespace Gav
