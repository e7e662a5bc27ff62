#include "game/projectile/tProjectileLogic.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/tRayCastQuery.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tProjectileLogic* fProjectile(tLogic& logic)
{
    return fLogicCast<tProjectileLogic>(&logic);
}

// The segment through the followed shell's world: the closest hit outside the tree of the unit
// that fired it (projectiles are never hit).
bool fGroundRay(const Math::tVec3f& from, const Math::tVec3f& delta, tLogic& followed, f32& t)
{
    const tEntity* const owner = followed.fOwnerEntity();
    if (owner == nullptr || owner->fSceneGraph() == nullptr)
    {
        return false;
    }
    const tProjectileLogic* const projectile = fProjectile(followed);
    const tEntity* const shooter = projectile != nullptr ? projectile->fShotData().fOwnerEntity() : nullptr;
    Math::tRayf segment;
    segment.mOrigin = from;
    segment.mExtent = delta;
    tRayCastQuery query(3, true);
    query.fCast(*owner->fSceneGraph(), segment, tShapeEntity::fShapeSpatialSetIndex());
    bool found = false;
    for (u32 i = 0; i < query.fHitCount(); ++i)
    {
        const tRayCastQuery::tHit& hit = query.fHits()[i];
        if (hit.mEntity == nullptr || (shooter != nullptr && (hit.mEntity == shooter || hit.mEntity->fHasAncestor(shooter))))
        {
            continue;
        }
        if (!found || hit.mT < t)
        {
            t = hit.mT;
            found = true;
        }
    }
    return found;
}
} // namespace

void tProjectileLogic::fSetShellCamera(tShellCamera* camera)
{
    mShellCamera = camera;
    mFollowedByCamera = camera != nullptr;
    if (camera == nullptr)
    {
        mTimeMultiplier = 1.0f;
    }
}

tShellCamera* tProjectileLogic::fShellCamera() const noexcept
{
    return mShellCamera ? mShellCamera->fCast<tShellCamera>() : nullptr;
}

void tProjectileLogic::fLeaveShellCamera()
{
    if (!mShellCamera)
    {
        return;
    }
    const tCameraControllerPtr held = mShellCamera;
    mShellCamera = nullptr;
    mFollowedByCamera = false;
    if (tShellCamera* camera = held->fCast<tShellCamera>())
    {
        camera->fRemoveShell(this);
    }
}

void tProjectileLogic::fDetonate()
{
    if (!mDead)
    {
        fOnHit(nullptr);
    }
}

void tProjectileLogic::fInstallShellCameraHooks()
{
    tShellCamera::tHooks hooks;
    hooks.mSteer = [](tLogic& shell, tPlayer* player, f32 dt)
    {
        tProjectileLogic* const projectile = fProjectile(shell);
        if (projectile == nullptr)
        {
            return 0.0f;
        }
        Math::tVec2f aim(0.0f, 0.0f);
        Math::tVec2f move(0.0f, 0.0f);
        if (player != nullptr && fHost().mSticks)
        {
            if (!fHost().mSticks(*player, aim, move))
            {
                aim = move = Math::tVec2f(0.0f, 0.0f);
            }
        }
        else if (player != nullptr && player->fUser() != nullptr && player->fUser()->fGamepad() != nullptr)
        {
            // The user's pad: the right stick aims, the left one moves.
            const tGamepad& pad = *player->fUser()->fGamepad();
            aim = pad.fRightStick();
            move = pad.fLeftStick();
        }
        return projectile->fSteer(aim.x, move.y, dt);
    };
    hooks.mFollow = [](tLogic& shell, tShellCamera* camera)
    {
        if (tProjectileLogic* const projectile = fProjectile(shell))
        {
            projectile->fSetShellCamera(camera);
        }
    };
    hooks.mDetonate = [](tLogic& shell)
    {
        if (tProjectileLogic* const projectile = fProjectile(shell))
        {
            projectile->fDetonate();
        }
    };
    hooks.mAttachPoint = [](tEntity& shell, Math::tMat3f& point)
    {
        static const tStringPtr cName("shellCam");
        const tEntity* const attach = shell.fFirstChildWithName(cName, true);
        if (attach == nullptr)
        {
            return false;
        }
        point = attach->fParentRelative();
        return true;
    };
    hooks.mGroundRay = &fGroundRay;
    hooks.mTimeInCamera = [](tPlayer* player, f32 dt)
    {
        static const tStringPtr cStat("SESSION_STATS_TIME_IN_SHELLCAM");
        if (player != nullptr)
        {
            player->fStats().fIncStat(cStat, dt);
        }
    };
    hooks.mCameraStack = [](tPlayer* player)
    { return player != nullptr ? &player->fCameraStack() : nullptr; };
    tShellCamera::fSetHooks(std::move(hooks));
}

void tProjectileLogic::fUninstallShellCameraHooks()
{
    tShellCamera::fSetHooks({});
}
} // namespace Gav
