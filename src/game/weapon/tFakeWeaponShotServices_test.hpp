/*
 * Lets a test replace single weapon shot services while the others keep working. Each override
 * picks between three sources: the answer the test set, the services behind fBase(), or the
 * interface's own default. Most hand that choice to fAnswer, passing the two fallbacks as lambdas
 * so that neither runs unless it is called. Three overrides choose by hand, because their answer's
 * signature does not match the method's.
 */
#pragma once

// The weapon shot services a test gives the answers it sets: the shot side of a weapon (mFire and
// the rest) and what a cannon's arc strikes (mGroundRay, mEnemyNear, mSpawnMarker); beams are
// spawned once mSpawnBeams is set.

#include "game/weapon/tWeaponShotServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
// The defaults are called with the interface's name in front, which bypasses virtual dispatch; a
// plain call would land in the override again and recurse without end.
class tFakeWeaponShotServices : public tFakeService<tWeaponShotServices>
{
public:
    using tFakeService::tFakeService;

    // Serves two methods: fSpawnBeams passes it on as the answer, while fSpawnsBeams looks only at
    // whether it is set.
    tFakeAnswer<bool(tWeapon&)> mSpawnBeams;
    tFakeAnswer<void(Ekr::tEntity&, const Ekr::Math::tVec3f&, const Ekr::Math::tVec3f&)> mAimBeam;
    tFakeAnswer<void(tWeapon&, Ekr::s32)> mSpawnReloadEffect;
    tFakeAnswer<void(tWeapon&, Ekr::u32)> mPostAudioEvent;
    tFakeAnswer<void(tWeapon&, const char*, Ekr::f32)> mSetAudioParam;
    tFakeAnswer<void(tWeapon&, const Ekr::tFilePathPtr&, const Ekr::Math::tMat3f&)> mSpawnMuzzleEffect;
    tFakeAnswer<Ekr::tEntity*(tWeapon&, Ekr::tEntity&)> mSpawnDamageCarrier;
    tFakeAnswer<Ekr::tLogic*(tWeapon&, Ekr::tEntity&)> mAttachAreaDamage;
    tFakeAnswer<void(Ekr::tLogic&, bool)> mSetAreaDamageActive;
    tFakeAnswer<void(Ekr::tLogic&, Ekr::f32)> mDriveProjectile;
    // Answers fLineOfFireBlocked, so true means that something is in the way, not that the line is
    // free.
    tFakeAnswer<bool(const tWeapon&, const Ekr::Math::tVec3f&, const Ekr::Math::tVec3f&)> mLineOfFire;
    // The last argument is the hit's place on the segment, written by the answer: 0 at its start,
    // 1 at its end. The cannon ignores a hit outside 0 to 1, so an answer that returns true must
    // also write a fraction in that range.
    tFakeAnswer<bool(const tCannonWeapon&, const Ekr::Math::tVec3f&, const Ekr::Math::tVec3f&, Ekr::f32&)>
        mGroundRay;
    // True makes the cannon's marker pulse; the point it receives is the predicted impact and the
    // distance is the explosion radius.
    tFakeAnswer<bool(const tCannonWeapon&, const Ekr::Math::tVec3f&, Ekr::f32)> mEnemyNear;
    // Returns nothing, as setting it already means that the shot was handled; fFire reports true
    // for it.
    tFakeAnswer<void(tWeapon&, tScreenTarget*)> mFire;
    // Returns the marker where the service method hands it out through a reference. A null result
    // still counts as handled.
    tFakeAnswer<Ekr::tEntity*(Ekr::tEntity& root)> mSpawnMarker;

    // The answer is tested but not run, since there is no weapon here to give it. Its own result
    // therefore plays no part: an answer that returns false for a weapon still makes this true.
    bool fSpawnsBeams() const override
    {
        return mSpawnBeams            ? true
               : mSpawnBeams.fUnset() ? fBase().fSpawnsBeams()
                                      : tWeaponShotServices::fSpawnsBeams();
    }
    bool fSpawnBeams(tWeapon& weapon) override
    {
        // The trailing arguments are for the test's answer; the lambdas capture the same ones by
        // reference for the two fallbacks.
        return fAnswer(
            mSpawnBeams, [&] { return fBase().fSpawnBeams(weapon); },
            [&] { return tWeaponShotServices::fSpawnBeams(weapon); }, weapon);
    }
    void fAimBeam(Ekr::tEntity& beam, const Ekr::Math::tVec3f& start, const Ekr::Math::tVec3f& end) override
    {
        return fAnswer(
            mAimBeam, [&] { return fBase().fAimBeam(beam, start, end); },
            [&] { return tWeaponShotServices::fAimBeam(beam, start, end); }, beam, start, end);
    }
    void fSpawnReloadEffect(tWeapon& weapon, Ekr::s32 muzzle) override
    {
        return fAnswer(
            mSpawnReloadEffect, [&] { return fBase().fSpawnReloadEffect(weapon, muzzle); },
            [&] { return tWeaponShotServices::fSpawnReloadEffect(weapon, muzzle); }, weapon, muzzle);
    }
    void fPostAudioEvent(tWeapon& weapon, Ekr::u32 eventId) override
    {
        return fAnswer(
            mPostAudioEvent, [&] { return fBase().fPostAudioEvent(weapon, eventId); },
            [&] { return tWeaponShotServices::fPostAudioEvent(weapon, eventId); }, weapon, eventId);
    }
    void fSetAudioParam(tWeapon& weapon, const char* name, Ekr::f32 value) override
    {
        return fAnswer(
            mSetAudioParam, [&] { return fBase().fSetAudioParam(weapon, name, value); },
            [&] { return tWeaponShotServices::fSetAudioParam(weapon, name, value); }, weapon, name, value);
    }
    void fSpawnMuzzleEffect(tWeapon& weapon, const Ekr::tFilePathPtr& effect,
                            const Ekr::Math::tMat3f& at) override
    {
        return fAnswer(
            mSpawnMuzzleEffect, [&] { return fBase().fSpawnMuzzleEffect(weapon, effect, at); },
            [&] { return tWeaponShotServices::fSpawnMuzzleEffect(weapon, effect, at); }, weapon, effect, at);
    }
    Ekr::tEntity* fSpawnDamageCarrier(tWeapon& weapon, Ekr::tEntity& parent) override
    {
        return fAnswer(
            mSpawnDamageCarrier, [&] { return fBase().fSpawnDamageCarrier(weapon, parent); },
            [&] { return tWeaponShotServices::fSpawnDamageCarrier(weapon, parent); }, weapon, parent);
    }
    Ekr::tLogic* fAttachAreaDamage(tWeapon& weapon, Ekr::tEntity& volume) override
    {
        return fAnswer(
            mAttachAreaDamage, [&] { return fBase().fAttachAreaDamage(weapon, volume); },
            [&] { return tWeaponShotServices::fAttachAreaDamage(weapon, volume); }, weapon, volume);
    }
    void fSetAreaDamageActive(Ekr::tLogic& areaDamage, bool active) override
    {
        return fAnswer(
            mSetAreaDamageActive, [&] { return fBase().fSetAreaDamageActive(areaDamage, active); },
            [&] { return tWeaponShotServices::fSetAreaDamageActive(areaDamage, active); }, areaDamage,
            active);
    }
    void fDriveProjectile(Ekr::tLogic& projectile, Ekr::f32 dt) override
    {
        return fAnswer(
            mDriveProjectile, [&] { return fBase().fDriveProjectile(projectile, dt); },
            [&] { return tWeaponShotServices::fDriveProjectile(projectile, dt); }, projectile, dt);
    }
    bool fLineOfFireBlocked(const tWeapon& weapon, const Ekr::Math::tVec3f& from,
                            const Ekr::Math::tVec3f& to) override
    {
        return fAnswer(
            mLineOfFire, [&] { return fBase().fLineOfFireBlocked(weapon, from, to); },
            [&] { return tWeaponShotServices::fLineOfFireBlocked(weapon, from, to); }, weapon, from, to);
    }
    // The fallbacks receive the caller's own t by reference, so a fraction they write reaches the
    // cannon's sampling loop just as one from the test would.
    bool fArcGroundRay(const tCannonWeapon& weapon, const Ekr::Math::tVec3f& from,
                       const Ekr::Math::tVec3f& to, Ekr::f32& t) override
    {
        return fAnswer(
            mGroundRay, [&] { return fBase().fArcGroundRay(weapon, from, to, t); },
            [&] { return tWeaponShotServices::fArcGroundRay(weapon, from, to, t); }, weapon, from, to, t);
    }
    bool fArcEnemyNear(const tCannonWeapon& weapon, const Ekr::Math::tVec3f& point, Ekr::f32 radius) override
    {
        return fAnswer(
            mEnemyNear, [&] { return fBase().fArcEnemyNear(weapon, point, radius); },
            [&] { return tWeaponShotServices::fArcEnemyNear(weapon, point, radius); }, weapon, point, radius);
    }
    bool fFire(tWeapon& weapon, tScreenTarget* target) override
    {
        // A set answer runs and ends the call with true. The fallbacks below return their own
        // result, so a test that needs false from here has to leave mFire without a callable.
        if (mFire)
        {
            mFire(weapon, target);
            return true;
        }
        // Without a callable there are still two cases: an answer never set goes to fBase(), any
        // other goes to the interface's default.
        return mFire.fUnset() ? fBase().fFire(weapon, target) : tWeaponShotServices::fFire(weapon, target);
    }
    bool fSpawnArcMarker(Ekr::tEntity& root, Ekr::tEntity*& marker) override
    {
        if (mSpawnMarker)
        {
            // With a null marker and true, fBeginUserControl spawns no marker scene and the cannon
            // goes without one, which lets a test run the arc alone.
            marker = mSpawnMarker(root);
            return true;
        }
        return mSpawnMarker.fUnset() ? fBase().fSpawnArcMarker(root, marker)
                                     : tWeaponShotServices::fSpawnArcMarker(root, marker);
    }
};
} // namespace Gav
