// What shots ask of the application: impact effects played as game effects below the level,
// tracers of the tracer table's types riding on the projectiles, the subjective generator for
// the tracer budget, the projectiles' special camera tint, the muzzle flashes of the weapons'
// shots and the shell cameras' death flash on their players' viewports.

#include "game/app/tGameApp.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/projectile/tTracerEntity.hpp"
#include "game/projectile/tWeaponShots.hpp"

#include "engine/fx/tGameEffects.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
Ekr::tEntity* fLevelRoot()
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr ? level->fOwnerEntity() : nullptr;
}
} // namespace

void tGameApp::fInstallProjectileHost()
{
    tProjectileLogic::tHost host;
    // The impact effect plays at the impact on the hit surface's variation, turned by the
    // surface normal and the flight direction; a shell's plays below a carrier of its damage.
    host.mSpawnWeaponEffect = [](const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform,
                                 Ekr::s32 surface, const Ekr::Math::tVec3f& normal,
                                 const Ekr::Math::tVec3f& direction, const tShotData& shot)
    {
        Ekr::tEntity* root = fLevelRoot();
        if (root == nullptr)
        {
            return;
        }
        Ekr::tGameEffectParams params;
        params.mTransform = &transform;
        params.mSurface = surface;
        params.mForward = &normal;
        params.mUp = &direction;
        const Ekr::tRefCounterPtr<Ekr::tEntity> carrier = tWeaponShots::fEffectCarrier(shot);
        params.mSpawnParent = carrier.fGetRawPtr();
        Ekr::tGrowableArray<Ekr::tEntity*> spawned;
        params.mSpawned = &spawned;
        Ekr::tGameEffects::fInstance().fPlayEffect(root, name, params);
        // A carrier that got no effect would stay for ever: it goes when its last one leaves.
        if (carrier && std::none_of(spawned.begin(), spawned.end(), [](const Ekr::tEntity* e) { return e != nullptr; }))
        {
            carrier->fDelete();
        }
    };
    host.mTracerTypeCount = [this] { return fTracerRecordCount(); };
    host.mLiveTracerCount = [] { return tTracerEntity::fLiveCount(); };
    host.mAddTracer = [](tProjectileLogic& projectile, Ekr::u32 type)
    {
        Ekr::tEntity* entity = projectile.fOwnerEntity();
        return entity != nullptr && tTracerEntity::fAttach(*entity, type) != nullptr;
    };
    host.mStopTracers = [](tProjectileLogic& projectile)
    {
        if (Ekr::tEntity* entity = projectile.fOwnerEntity())
        {
            tTracerEntity::fStopAll(*entity);
        }
    };
    host.mSubjectiveRand = [] { return Ekr::tRandom::fSubjectiveRand().fFloatZeroToOne(); };
    // Projectiles take the special camera tint of the viewport's post effects.
    host.mSpecialCamTint = [this](Ekr::u32 viewport)
    {
        return mPostEffects && viewport < mPostEffects->fRowCount()
                   ? mPostEffects->fCurrentUnitTint(viewport)
                   : Ekr::Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
    };
    tProjectileLogic::fSetHost(host);

    // Weapons shoot the projectile scenes of their descriptors; a shot's muzzle flash spawns
    // below the level at the muzzle, and the weapons' sounds play on their own sources.
    tWeaponShots::tHost shots;
    shots.mSpawnMuzzleEffect = [](tWeapon&, const Ekr::tFilePathPtr& effect, const Ekr::Math::tMat3f& at)
    {
        Ekr::tEntity* root = fLevelRoot();
        if (Ekr::tEntity* flash = root != nullptr ? root->fSpawnChild(effect) : nullptr)
        {
            flash->fMoveToXForm(at);
        }
    };
    // A shell camera's death flash brightens the row of its player's viewport.
    shots.mFilmExposure = [this](tPlayer* player, Ekr::f32 scale)
    {
        const Ekr::tUser* const user = player != nullptr ? player->fUserPtr() : nullptr;
        const Ekr::s32 viewport = user != nullptr ? user->fViewportIndex() : -1;
        if (mPostEffects && viewport >= 0 && static_cast<Ekr::u32>(viewport) < mPostEffects->fRowCount())
        {
            mPostEffects->fSetFilmExposureScale(static_cast<Ekr::u32>(viewport), scale);
        }
    };
    tWeaponShots::fInstall(shots);
}
} // namespace Gav
