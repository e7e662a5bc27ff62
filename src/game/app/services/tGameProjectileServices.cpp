#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/kinds/tHallwayRocketLogic.hpp"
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
void tGameProjectileServices::fSpawnWeaponEffect(const Ekr::tStringPtr& name,
                                                 const Ekr::Math::tMat3f& transform, Ekr::s32 surface,
                                                 const Ekr::Math::tVec3f& normal,
                                                 const Ekr::Math::tVec3f& direction, const tShotData& shot)
{
    fSpawnHeldWeaponEffect(name, transform, surface, normal, direction, shot);
}

Ekr::tEntity* tGameProjectileServices::fSpawnHeldWeaponEffect(const Ekr::tStringPtr& name,
                                                              const Ekr::Math::tMat3f& transform,
                                                              Ekr::s32 surface, const Ekr::Math::tVec3f& normal,
                                                              const Ekr::Math::tVec3f& direction,
                                                              const tShotData& shot)
{
    // The impact effect plays at the impact on the hit surface's variation, turned by the
    // surface normal and the flight direction; a shell's plays below a carrier of its damage.
    Ekr::tEntity* root = tLevelLogic::fCurrentEntity();
    if (root == nullptr)
    {
        return nullptr;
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
    const auto first =
        std::find_if(spawned.begin(), spawned.end(), [](const Ekr::tEntity* e) { return e != nullptr; });
    // A carrier that got no effect would stay for ever: it goes when its last one leaves.
    if (carrier && first == spawned.end())
    {
        carrier->fDelete();
    }
    return first != spawned.end() ? *first : nullptr;
}

Ekr::u32 tGameProjectileServices::fTracerTypeCount() const
{
    return mApp.fTracerRecordCount();
}

Ekr::s32 tGameProjectileServices::fLiveTracerCount() const
{
    return tTracerEntity::fLiveCount();
}

bool tGameProjectileServices::fAddTracer(tProjectileLogic& projectile, Ekr::u32 type)
{
    Ekr::tEntity* entity = projectile.fOwnerEntity();
    return entity != nullptr && tTracerEntity::fAttach(*entity, type) != nullptr;
}

void tGameProjectileServices::fStopTracers(tProjectileLogic& projectile)
{
    if (Ekr::tEntity* entity = projectile.fOwnerEntity())
    {
        tTracerEntity::fStopAll(*entity);
    }
}

Ekr::f32 tGameProjectileServices::fSubjectiveRand()
{
    return Ekr::tRandom::fSubjectiveRand().fFloatZeroToOne();
}

// Projectiles take the special camera tint of the viewport's post effects.
bool tGameProjectileServices::fSpecialCamTint(Ekr::u32 viewport, Ekr::Math::tVec4f& tint)
{
    const tGamePostEffectManagerPtr& effects = mApp.fPostEffects();
    tint = effects && viewport < effects->fRowCount() ? effects->fCurrentUnitTint(viewport)
                                                      : Ekr::Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
    return true;
}

// Weapons shoot the projectile scenes of their descriptors; a shot's muzzle flash spawns below
// the level at the muzzle, and the weapons' sounds play on their own sources.
void tGameProjectileServices::fSpawnMuzzleEffect(tWeapon&, const Ekr::tFilePathPtr& effect,
                                                 const Ekr::Math::tMat3f& at)
{
    Ekr::tEntity* root = tLevelLogic::fCurrentEntity();
    if (Ekr::tEntity* flash = root != nullptr ? root->fSpawnChild(effect) : nullptr)
    {
        flash->fMoveToXForm(at);
    }
}

// A shell camera's death flash brightens the row of its player's viewport.
void tGameProjectileServices::fFilmExposure(tPlayer* player, Ekr::f32 scale)
{
    const Ekr::tUser* const user = player != nullptr ? player->fUserPtr() : nullptr;
    const Ekr::s32 viewport = user != nullptr ? user->fViewportIndex() : -1;
    const tGamePostEffectManagerPtr& effects = mApp.fPostEffects();
    if (effects && viewport >= 0 && static_cast<Ekr::u32>(viewport) < effects->fRowCount())
    {
        effects->fSetFilmExposureScale(static_cast<Ekr::u32>(viewport), scale);
    }
}

// The hallway mini-game's rocket plays its effects on itself.
void tGameProjectileServices::fPlayHallwayEffect(tHallwayRocketLogic& rocket, const char* effect)
{
    Ekr::tGameEffects::fInstance().fPlayEffect(rocket.fOwnerEntity(), Ekr::tStringPtr(effect));
}
} // namespace Gav
