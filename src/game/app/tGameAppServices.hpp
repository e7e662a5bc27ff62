#pragma once

// The services the game application provides the layers below it, each reaching the
// application's players, tables, post effects and current level. The application makes and
// installs them as it starts and takes them out as it goes (tGameApp.cpp); each lives in the
// file of its name.

#include "game/projectile/tProjectileServices.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"

namespace Gav
{
class tGameApp;

// Impact effects played as game effects below the level, tracers of the tracer table's types
// riding on the projectiles, the subjective generator for the tracer budget, the projectiles'
// special camera tint, the muzzle flashes of the weapons' shots, the shell cameras' death flash
// on their players' viewports and the hallway rocket's effects.
class tGameProjectileServices final : public tProjectileServices
{
public:
    explicit tGameProjectileServices(tGameApp& app) noexcept : mApp(app) {}

    void fSpawnWeaponEffect(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform, Ekr::s32 surface,
                            const Ekr::Math::tVec3f& normal, const Ekr::Math::tVec3f& direction,
                            const tShotData& shot) override;
    bool fShowsTracers() const override { return true; }
    Ekr::u32 fTracerTypeCount() const override;
    Ekr::s32 fLiveTracerCount() const override;
    bool fAddTracer(tProjectileLogic& projectile, Ekr::u32 type) override;
    void fStopTracers(tProjectileLogic& projectile) override;
    Ekr::f32 fSubjectiveRand() override;
    bool fSpecialCamTint(Ekr::u32 viewport, Ekr::Math::tVec4f& tint) override;
    void fSpawnMuzzleEffect(tWeapon& weapon, const Ekr::tFilePathPtr& effect,
                            const Ekr::Math::tMat3f& at) override;
    void fFilmExposure(tPlayer* player, Ekr::f32 scale) override;
    void fPlayHallwayEffect(tHallwayRocketLogic& rocket, const char* effect) override;

private:
    tGameApp& mApp;
};

// A file an upgrade row or a script override names joins the resource list.
class tGameWeaponServices final : public tWeaponServices
{
public:
    explicit tGameWeaponServices(tGameApp& app) noexcept : mApp(app) {}

    void fPreloadUpgradeFile(const Ekr::tFilePathPtr& path) override;

private:
    tGameApp& mApp;
};
} // namespace Gav
