#pragma once

// The projectile services a test gives the answers it sets. The projectiles' sound goes through
// the fake once mPostAudioEvent is set, the weapons' once mPostWeaponAudioEvent is, tracers once
// mAddTracer is and the shell camera's sticks once mSticks is.

#include "game/projectile/tProjectileServices.hpp"
#include "game/services/tFakeService_test.hpp"

#include <functional>

namespace Gav
{
class tFakeProjectileServices : public tFakeService<tProjectileServices>
{
public:
    using tFakeService::tFakeService;

    std::function<void(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform, Ekr::s32 surfaceType,
                       const Ekr::Math::tVec3f& normal, const Ekr::Math::tVec3f& direction,
                       const tShotData& shot)>
        mSpawnWeaponEffect;
    std::function<void(tProjectileLogic& projectile, const char* switchName, Ekr::s32 value)> mAudioSwitch;
    std::function<void(tProjectileLogic& projectile, Ekr::u32 eventId)> mPostAudioEvent;
    std::function<Ekr::u32()> mTracerTypeCount;
    std::function<Ekr::s32()> mLiveTracerCount;
    std::function<bool(tProjectileLogic& projectile, Ekr::u32 tracerType)> mAddTracer;
    std::function<void(tProjectileLogic& projectile)> mStopTracers;
    std::function<Ekr::f32()> mSubjectiveRand;
    std::function<bool(tPlayer& player, Ekr::Math::tVec2f& aim, Ekr::Math::tVec2f& move)> mSticks;
    std::function<Ekr::Math::tVec4f(Ekr::u32 viewport)> mSpecialCamTint;
    std::function<Ekr::tEntity*(Ekr::tEntity& root, tWeapon& weapon, Ekr::u32 muzzle)> mSpawnProjectile;
    std::function<void(tWeapon& weapon, const Ekr::tFilePathPtr& effect, const Ekr::Math::tMat3f& at)>
        mSpawnMuzzleEffect;
    std::function<void(tWeapon& weapon, Ekr::u32 eventId)> mPostWeaponAudioEvent;
    std::function<void(tPlayer* player, Ekr::f32 scale)> mFilmExposure;
    std::function<void(tHallwayRocketLogic& rocket, const char* effect)> mPlayEffect;
    std::function<void(tHallwayRocketLogic& rocket, Ekr::f32 strength)> mRumble;
    std::function<void(Ekr::u32 event)> mTutorialEvent;

    void fSpawnWeaponEffect(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform,
                            Ekr::s32 surfaceType, const Ekr::Math::tVec3f& normal,
                            const Ekr::Math::tVec3f& direction, const tShotData& shot) override
    {
        mSpawnWeaponEffect
            ? mSpawnWeaponEffect(name, transform, surfaceType, normal, direction, shot)
            : fBase().fSpawnWeaponEffect(name, transform, surfaceType, normal, direction, shot);
    }
    bool fPlaysProjectileSounds() const override
    {
        return mPostAudioEvent || fBase().fPlaysProjectileSounds();
    }
    void fAudioSwitch(tProjectileLogic& projectile, const char* switchName, Ekr::s32 value) override
    {
        mAudioSwitch ? mAudioSwitch(projectile, switchName, value)
                     : fBase().fAudioSwitch(projectile, switchName, value);
    }
    void fPostAudioEvent(tProjectileLogic& projectile, Ekr::u32 eventId) override
    {
        mPostAudioEvent ? mPostAudioEvent(projectile, eventId) : fBase().fPostAudioEvent(projectile, eventId);
    }
    bool fShowsTracers() const override { return mAddTracer || fBase().fShowsTracers(); }
    Ekr::u32 fTracerTypeCount() const override
    {
        return mTracerTypeCount ? mTracerTypeCount() : fBase().fTracerTypeCount();
    }
    Ekr::s32 fLiveTracerCount() const override
    {
        return mLiveTracerCount ? mLiveTracerCount() : fBase().fLiveTracerCount();
    }
    bool fAddTracer(tProjectileLogic& projectile, Ekr::u32 tracerType) override
    {
        return mAddTracer ? mAddTracer(projectile, tracerType) : fBase().fAddTracer(projectile, tracerType);
    }
    void fStopTracers(tProjectileLogic& projectile) override
    {
        mStopTracers ? mStopTracers(projectile) : fBase().fStopTracers(projectile);
    }
    Ekr::f32 fSubjectiveRand() override
    {
        return mSubjectiveRand ? mSubjectiveRand() : fBase().fSubjectiveRand();
    }
    bool fReadsSticks() const override { return mSticks || fBase().fReadsSticks(); }
    bool fSticks(tPlayer& player, Ekr::Math::tVec2f& aim, Ekr::Math::tVec2f& move) override
    {
        return mSticks ? mSticks(player, aim, move) : fBase().fSticks(player, aim, move);
    }
    bool fSpecialCamTint(Ekr::u32 viewport, Ekr::Math::tVec4f& tint) override
    {
        if (!mSpecialCamTint)
        {
            return fBase().fSpecialCamTint(viewport, tint);
        }
        tint = mSpecialCamTint(viewport);
        return true;
    }
    bool fSpawnProjectile(Ekr::tEntity& root, tWeapon& weapon, Ekr::u32 muzzle,
                          Ekr::tEntity*& spawned) override
    {
        if (!mSpawnProjectile)
        {
            return fBase().fSpawnProjectile(root, weapon, muzzle, spawned);
        }
        spawned = mSpawnProjectile(root, weapon, muzzle);
        return true;
    }
    void fSpawnMuzzleEffect(tWeapon& weapon, const Ekr::tFilePathPtr& effect,
                            const Ekr::Math::tMat3f& at) override
    {
        mSpawnMuzzleEffect ? mSpawnMuzzleEffect(weapon, effect, at)
                           : fBase().fSpawnMuzzleEffect(weapon, effect, at);
    }
    bool fPlaysWeaponSounds() const override { return mPostWeaponAudioEvent || fBase().fPlaysWeaponSounds(); }
    void fPostWeaponAudioEvent(tWeapon& weapon, Ekr::u32 eventId) override
    {
        mPostWeaponAudioEvent ? mPostWeaponAudioEvent(weapon, eventId)
                              : fBase().fPostWeaponAudioEvent(weapon, eventId);
    }
    void fFilmExposure(tPlayer* player, Ekr::f32 scale) override
    {
        mFilmExposure ? mFilmExposure(player, scale) : fBase().fFilmExposure(player, scale);
    }
    void fPlayHallwayEffect(tHallwayRocketLogic& rocket, const char* effect) override
    {
        mPlayEffect ? mPlayEffect(rocket, effect) : fBase().fPlayHallwayEffect(rocket, effect);
    }
    void fRumble(tHallwayRocketLogic& rocket, Ekr::f32 strength) override
    {
        mRumble ? mRumble(rocket, strength) : fBase().fRumble(rocket, strength);
    }
    void fHallwayTutorialEvent(Ekr::u32 event) override
    {
        mTutorialEvent ? mTutorialEvent(event) : fBase().fHallwayTutorialEvent(event);
    }
};
} // namespace Gav
