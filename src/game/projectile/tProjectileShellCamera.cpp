/*
 * Links projectiles and the shell camera that follows them, in both directions. The camera reaches
 * a shell through one shared services object, which casts the logic to a projectile and forwards
 * steering, following and detonation to it; for a logic that is no projectile these do nothing.
 * The projectile in turn holds its camera and takes itself off the camera's shells when it leaves.
 * fInstallShellCameraServices and fUninstallShellCameraServices pass the same object.
 */
#include "game/projectile/tProjectileLogic.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/camera/tShellCameraServices.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/tProjectileServices.hpp"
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
    // A followed logic that is no projectile has no shooter, and then every hit on an entity
    // counts.
    const tEntity* const shooter = projectile != nullptr ? projectile->fShotData().fOwnerEntity() : nullptr;
    Math::tRayf segment;
    segment.mOrigin = from;
    segment.mExtent = delta;
    // 3 lies past the teams that can be ignored (0 to 2), so no team is skipped. All hits are
    // collected because the closest may be the shooter's own: with the shooter at 0.1 and the
    // ground at 0.6, t must become 0.6.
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
        // The first hit kept is taken without reading t, so the caller need not set it; when
        // nothing is found t is left as it was.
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
        // The camera's steering may have slowed the shell, and with no camera nothing would bring
        // it back to full speed.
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
    // The link is cleared before the camera is told, so a call back into this method during
    // fRemoveShell returns at once; the local copy still reaches the camera.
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
        // Ends the projectile as a hit on no entity; one already dead is left alone, so it cannot
        // end twice.
        fOnHit(nullptr);
    }
}

namespace
{
// The shell cameras' shells as the projectiles are.
class tProjectileShellCameras final : public tShellCameraServices
{
public:
    f32 fSteer(tLogic& shell, tPlayer* player, f32 dt) override
    {
        tProjectileLogic* const projectile = fProjectile(shell);
        if (projectile == nullptr)
        {
            return 0.0f;
        }
        Math::tVec2f aim(0.0f, 0.0f);
        Math::tVec2f move(0.0f, 0.0f);
        tProjectileServices& game = tProjectileServices::fGet();
        if (player != nullptr && game.fReadsSticks())
        {
            if (!game.fSticks(*player, aim, move))
            {
                // Whatever fSticks wrote before answering false is dropped, and the pad is not
                // tried instead.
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
        // Only the sideways aim and the forward move steer. Without a player both are 0, but the
        // projectile still gets its step of dt.
        return projectile->fSteer(aim.x, move.y, dt);
    }
    void fFollow(tLogic& shell, tShellCamera* camera) override
    {
        if (tProjectileLogic* const projectile = fProjectile(shell))
        {
            projectile->fSetShellCamera(camera);
        }
    }
    void fDetonate(tLogic& shell) override
    {
        if (tProjectileLogic* const projectile = fProjectile(shell))
        {
            projectile->fDetonate();
        }
    }
    bool fAttachPoint(tEntity& shell, Math::tMat3f& point) override
    {
        static const tStringPtr cName("shellCam");
        const tEntity* const attach = shell.fFirstChildWithName(cName, true);
        if (attach == nullptr)
        {
            return false;
        }
        // Relative to the attach entity's direct parent, not to the world; point is untouched when
        // there is no such child.
        point = attach->fParentRelativeXForm();
        return true;
    }
    bool fGroundRay(const Math::tVec3f& from, const Math::tVec3f& delta, tLogic& followed, f32& t) override
    {
        // The qualified name picks the free function above; unqualified, the call would find this
        // method and recurse without end.
        return Gav::fGroundRay(from, delta, followed, t);
    }
    void fFilmExposure(tPlayer* player, f32 scale) override
    {
        tProjectileServices::fGet().fFilmExposure(player, scale);
    }
    void fTimeInCamera(tPlayer* player, f32 dt) override
    {
        static const tStringPtr cStat("SESSION_STATS_TIME_IN_SHELLCAM");
        if (player != nullptr)
        {
            player->fStats().fIncStat(cStat, dt);
        }
    }
    tCameraControllerStack* fCameraStack(tPlayer* player) override
    {
        return player != nullptr ? &player->fCameraStack() : nullptr;
    }
};

tProjectileShellCameras& fShellCameras()
{
    static tProjectileShellCameras cameras;
    return cameras;
}
} // namespace

void tProjectileLogic::fInstallShellCameraServices()
{
    tShellCameraServices::fInstall(fShellCameras());
}

void tProjectileLogic::fUninstallShellCameraServices()
{
    tShellCameraServices::fUninstall(fShellCameras());
}
} // namespace Gav
