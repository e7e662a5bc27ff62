/*
 * Puts replaceable answers in front of the projectile services, so that a test can intercept
 * single calls and leave the others alone. Each override chooses between three sources: the answer
 * a test has set, the service behind the fake while the answer is unset, and otherwise the default
 * implementation in tProjectileServices. Most overrides hand that choice to fAnswer, passing two
 * lambdas for the fallbacks and then the arguments for the answer. The yes/no queries without an
 * answer of their own derive their result from the answer of the call they announce.
 */
#pragma once

// The projectile services a test gives the answers it sets. The projectiles' sound goes through
// the fake once mPostAudioEvent is set, the weapons' once mPostWeaponAudioEvent is, tracers once
// mAddTracer is and the shell camera's sticks once mSticks is.

#include "game/projectile/tProjectileServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
// When a service gains a method, it needs an answer member and an override here that follows the
// same three-way choice; the parameter lists of the two have to match, since the override forwards
// its arguments unchanged.
class tFakeProjectileServices : public tFakeService<tProjectileServices>
{
public:
    using tFakeService::tFakeService;

    tFakeAnswer<void(const Ekr::tStringPtr&, const Ekr::Math::tMat3f&, Ekr::s32, const Ekr::Math::tVec3f&,
                     const Ekr::Math::tVec3f&, const tShotData&)>
        mSpawnWeaponEffect;
    tFakeAnswer<void(tProjectileLogic&, const char*, Ekr::s32)> mAudioSwitch;
    tFakeAnswer<void(tProjectileLogic&, Ekr::u32)> mPostAudioEvent;
    tFakeAnswer<Ekr::u32()> mTracerTypeCount;
    tFakeAnswer<Ekr::s32()> mLiveTracerCount;
    tFakeAnswer<bool(tProjectileLogic&, Ekr::u32)> mAddTracer;
    tFakeAnswer<void(tProjectileLogic&)> mStopTracers;
    tFakeAnswer<Ekr::f32()> mSubjectiveRand;
    // Both vectors are non-const references, so an answer writes aim and move into the caller's
    // variables and reports through its bool.
    tFakeAnswer<bool(tPlayer&, Ekr::Math::tVec2f&, Ekr::Math::tVec2f&)> mSticks;
    tFakeAnswer<void(tWeapon&, const Ekr::tFilePathPtr&, const Ekr::Math::tMat3f&)> mSpawnMuzzleEffect;
    tFakeAnswer<void(tWeapon&, Ekr::u32)> mPostWeaponAudioEvent;
    tFakeAnswer<void(tPlayer*, Ekr::f32)> mFilmExposure;
    tFakeAnswer<void(tHallwayRocketLogic&, const char*)> mPlayEffect;
    tFakeAnswer<void(tHallwayRocketLogic&, Ekr::f32)> mRumble;
    tFakeAnswer<void(Ekr::u32)> mTutorialEvent;
    // Returns the tint itself instead of filling a reference, so fSpecialCamTint has to translate
    // between the two shapes.
    tFakeAnswer<Ekr::Math::tVec4f(Ekr::u32 viewport)> mSpecialCamTint;
    // Returns the spawned entity directly; fSpawnProjectile turns that into its out parameter and
    // its bool.
    tFakeAnswer<Ekr::tEntity*(Ekr::tEntity& root, tWeapon& weapon, Ekr::u32 muzzle)> mSpawnProjectile;

    void fSpawnWeaponEffect(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform,
                            Ekr::s32 surfaceType, const Ekr::Math::tVec3f& normal,
                            const Ekr::Math::tVec3f& direction, const tShotData& shot) override
    {
        // The lambdas capture the parameters by reference and are therefore good only while this
        // call runs. Only one source should act, or an effect would be spawned twice.
        return fAnswer(
            mSpawnWeaponEffect,
            [&] { return fBase().fSpawnWeaponEffect(name, transform, surfaceType, normal, direction, shot); },
            [&] {
                // The qualified name switches off virtual dispatch. A plain fSpawnWeaponEffect
                // call would land in this override again and recurse without end.
                return tProjectileServices::fSpawnWeaponEffect(name, transform, surfaceType, normal,
                                                               direction, shot);
            },
            name, transform, surfaceType, normal, direction, shot);
    }
    // Tied to mPostAudioEvent: a test that listens for events must also make the projectiles
    // believe that sound is played, or code that asks first might not post any.
    bool fPlaysProjectileSounds() const override
    {
        // With an answer set the result is true without asking anyone. Unset passes the question
        // to fBase(), and the remaining state takes the default of tProjectileServices, the same
        // order as in fAnswer's arguments.
        return mPostAudioEvent            ? true
               : mPostAudioEvent.fUnset() ? fBase().fPlaysProjectileSounds()
                                          : tProjectileServices::fPlaysProjectileSounds();
    }
    void fAudioSwitch(tProjectileLogic& projectile, const char* switchName, Ekr::s32 value) override
    {
        return fAnswer(
            mAudioSwitch, [&] { return fBase().fAudioSwitch(projectile, switchName, value); },
            [&] { return tProjectileServices::fAudioSwitch(projectile, switchName, value); }, projectile,
            switchName, value);
    }
    void fPostAudioEvent(tProjectileLogic& projectile, Ekr::u32 eventId) override
    {
        return fAnswer(
            mPostAudioEvent, [&] { return fBase().fPostAudioEvent(projectile, eventId); },
            [&] { return tProjectileServices::fPostAudioEvent(projectile, eventId); }, projectile, eventId);
    }
    // Depends on mAddTracer alone. Setting mTracerTypeCount or mLiveTracerCount does not turn
    // tracers on, so a tracer test sets mAddTracer as well.
    bool fShowsTracers() const override
    {
        return mAddTracer            ? true
               : mAddTracer.fUnset() ? fBase().fShowsTracers()
                                     : tProjectileServices::fShowsTracers();
    }
    // Takes no arguments, so none follow the two fallback lambdas. The method is const, which
    // means the answer must be callable on a const fake.
    Ekr::u32 fTracerTypeCount() const override
    {
        return fAnswer(
            mTracerTypeCount, [&] { return fBase().fTracerTypeCount(); },
            [&] { return tProjectileServices::fTracerTypeCount(); });
    }
    Ekr::s32 fLiveTracerCount() const override
    {
        return fAnswer(
            mLiveTracerCount, [&] { return fBase().fLiveTracerCount(); },
            [&] { return tProjectileServices::fLiveTracerCount(); });
    }
    bool fAddTracer(tProjectileLogic& projectile, Ekr::u32 tracerType) override
    {
        return fAnswer(
            mAddTracer, [&] { return fBase().fAddTracer(projectile, tracerType); },
            [&] { return tProjectileServices::fAddTracer(projectile, tracerType); }, projectile, tracerType);
    }
    void fStopTracers(tProjectileLogic& projectile) override
    {
        return fAnswer(
            mStopTracers, [&] { return fBase().fStopTracers(projectile); },
            [&] { return tProjectileServices::fStopTracers(projectile); }, projectile);
    }
    // Setting mSubjectiveRand to a fixed value makes whatever draws from it repeatable.
    Ekr::f32 fSubjectiveRand() override
    {
        return fAnswer(
            mSubjectiveRand, [&] { return fBase().fSubjectiveRand(); },
            [&] { return tProjectileServices::fSubjectiveRand(); });
    }
    // Follows mSticks, so that reading is announced exactly when a test supplies the values;
    // otherwise it agrees with the source fSticks falls back to.
    bool fReadsSticks() const override
    {
        return mSticks            ? true
               : mSticks.fUnset() ? fBase().fReadsSticks()
                                  : tProjectileServices::fReadsSticks();
    }
    // aim and move are passed on as the caller's own variables, so whichever source answers fills
    // them directly.
    bool fSticks(tPlayer& player, Ekr::Math::tVec2f& aim, Ekr::Math::tVec2f& move) override
    {
        return fAnswer(
            mSticks, [&] { return fBase().fSticks(player, aim, move); },
            [&] { return tProjectileServices::fSticks(player, aim, move); }, player, aim, move);
    }
    void fSpawnMuzzleEffect(tWeapon& weapon, const Ekr::tFilePathPtr& effect,
                            const Ekr::Math::tMat3f& at) override
    {
        return fAnswer(
            mSpawnMuzzleEffect, [&] { return fBase().fSpawnMuzzleEffect(weapon, effect, at); },
            [&] { return tProjectileServices::fSpawnMuzzleEffect(weapon, effect, at); }, weapon, effect, at);
    }
    // Separate from fPlaysProjectileSounds: setting mPostWeaponAudioEvent leaves the projectiles'
    // query as it was, and the other way round.
    bool fPlaysWeaponSounds() const override
    {
        return mPostWeaponAudioEvent            ? true
               : mPostWeaponAudioEvent.fUnset() ? fBase().fPlaysWeaponSounds()
                                                : tProjectileServices::fPlaysWeaponSounds();
    }
    void fPostWeaponAudioEvent(tWeapon& weapon, Ekr::u32 eventId) override
    {
        return fAnswer(
            mPostWeaponAudioEvent, [&] { return fBase().fPostWeaponAudioEvent(weapon, eventId); },
            [&] { return tProjectileServices::fPostWeaponAudioEvent(weapon, eventId); }, weapon, eventId);
    }
    void fFilmExposure(tPlayer* player, Ekr::f32 scale) override
    {
        return fAnswer(
            mFilmExposure, [&] { return fBase().fFilmExposure(player, scale); },
            [&] { return tProjectileServices::fFilmExposure(player, scale); }, player, scale);
    }
    // Answered by mPlayEffect. The effect arrives as a bare pointer, so a test that records it
    // should copy the text, for example into a std::string.
    void fPlayHallwayEffect(tHallwayRocketLogic& rocket, const char* effect) override
    {
        return fAnswer(
            mPlayEffect, [&] { return fBase().fPlayHallwayEffect(rocket, effect); },
            [&] { return tProjectileServices::fPlayHallwayEffect(rocket, effect); }, rocket, effect);
    }
    void fRumble(tHallwayRocketLogic& rocket, Ekr::f32 strength) override
    {
        return fAnswer(
            mRumble, [&] { return fBase().fRumble(rocket, strength); },
            [&] { return tProjectileServices::fRumble(rocket, strength); }, rocket, strength);
    }
    // Answered by mTutorialEvent, which receives the bare event number without a rocket.
    void fHallwayTutorialEvent(Ekr::u32 event) override
    {
        return fAnswer(
            mTutorialEvent, [&] { return fBase().fHallwayTutorialEvent(event); },
            [&] { return tProjectileServices::fHallwayTutorialEvent(event); }, event);
    }
    // Written out because the answer's signature differs from the method's, so the arguments
    // cannot simply be forwarded.
    bool fSpecialCamTint(Ekr::u32 viewport, Ekr::Math::tVec4f& tint) override
    {
        // A set answer is reported as true whatever tint it returns, so a test cannot use it to
        // say that there is no tint. In the two fallback cases tint is passed on for the chosen
        // service to fill.
        if (mSpecialCamTint)
        {
            tint = mSpecialCamTint(viewport);
            return true;
        }
        return mSpecialCamTint.fUnset() ? fBase().fSpecialCamTint(viewport, tint)
                                        : tProjectileServices::fSpecialCamTint(viewport, tint);
    }
    // The bool says whether the service took over the spawning, separately from which entity came
    // of it.
    bool fSpawnProjectile(Ekr::tEntity& root, tWeapon& weapon, Ekr::u32 muzzle,
                          Ekr::tEntity*& spawned) override
    {
        if (mSpawnProjectile)
        {
            // A null entity from the answer is stored as it is and still reported as true: a test
            // can take over the spawning and yield nothing.
            spawned = mSpawnProjectile(root, weapon, muzzle);
            return true;
        }
        // Reached only without a set answer; spawned is then left to the chosen service.
        return mSpawnProjectile.fUnset()
                   ? fBase().fSpawnProjectile(root, weapon, muzzle, spawned)
                   : tProjectileServices::fSpawnProjectile(root, weapon, muzzle, spawned);
    }
};
} // namespace Gav
