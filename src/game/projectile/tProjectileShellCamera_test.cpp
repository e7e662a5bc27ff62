#include "game/projectile/ProjectileScene_test.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/tShellLogic.hpp"

#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

// Shells in a scene under a shell camera, with the projectile library's camera hooks.
class ProjectileShellCamera : public tProjectileScene
{
protected:
    void SetUp() override
    {
        tProjectileScene::SetUp();
        mHost = tProjectileLogic::fHost();
        tProjectileLogic::fInstallShellCameraHooks();
    }
    void TearDown() override
    {
        tProjectileLogic::fUninstallShellCameraHooks();
        tProjectileLogic::fSetHost(mHost);
        tShellLogic::fSetSpawnChild(nullptr);
        tProjectileScene::TearDown();
    }
    tShellLogic* fShell(const tVec3f& at)
    {
        tShellLogic* shell = new tShellLogic();
        tShotData shot(0);
        shot.mDesc = tWeaponDesc::fCreate();
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(at);
        shell->fSetShotData(shot);
        shell->fSetLaunchVelocity(tVec3f(0.0f, 0.0f, 0.0f));
        entity->fAcquireLogic(shell);
        entity->fAttachAndSpawn(&fRoot());
        shell->fInitPhysics();
        fKeep(shell);
        return shell;
    }
    Ekr::tRefCounterPtr<tShellCamera> fCamera(std::vector<const Ekr::tLogic*> shells)
    {
        return Ekr::tRefCounterPtr<tShellCamera>(
            new tShellCamera(nullptr, nullptr, shells.data(), static_cast<Ekr::u32>(shells.size())));
    }

    tProjectileLogic::tHost mHost;
};

// A burst hands its sub-shells to the camera and backs it off; the parent leaves it; each
// sub-shell that ends leaves its last frame; when the camera goes every shell is let go with
// its time multiplier back to 1.
TEST_F(ProjectileShellCamera, ABurstHandsItsSubShellsToTheCamera)
{
    std::vector<tShellLogic*> children;
    tShellLogic::fSetSpawnChild(
        [&](tShellLogic&, const Ekr::tFilePathPtr&) -> Ekr::tEntity*
        {
            tShellLogic* child = new tShellLogic();
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            entity->fAcquireLogic(child);
            entity->fAttachAndSpawn(&fRoot());
            children.push_back(child);
            fKeep(child);
            return entity.fGetRawPtr();
        });
    tShellLogic* shell = fShell(tVec3f(0.0f, 50.0f, 0.0f));
    shell->mBurstCount = 3;
    shell->mBurstCountdown = 0.5f;
    const Ekr::tRefCounterPtr<tShellCamera> camera = fCamera({shell});
    EXPECT_EQ(shell->fShellCamera(), camera.fGetRawPtr());
    fFrame(0.25f);
    fFrame(0.25f);
    ASSERT_TRUE(shell->fIsDead());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(shell->fShellCamera(), nullptr);
    EXPECT_EQ(camera->fShellCount(), 3u);
    EXPECT_EQ(camera->fBurstFrameCount(), 0u) << "the followed shell keeps no frame";
    for (tShellLogic* child : children)
    {
        EXPECT_EQ(child->fShellCamera(), camera.fGetRawPtr());
    }
    camera->fUpdateTripod(0.1f);
    EXPECT_NEAR(camera->fSetBack(), 0.1f, 1e-6f);

    children[0]->fDetonate();
    EXPECT_TRUE(children[0]->fIsDead());
    EXPECT_EQ(camera->fShellCount(), 2u);
    EXPECT_EQ(camera->fBurstFrameCount(), 1u);

    children[1]->fUpdateTimeMultiplier(-1.0f, 10.0f);
    EXPECT_LT(children[1]->fTimeMultiplier(), 1.0f);
    camera->fOnRemoved();
    EXPECT_EQ(children[1]->fShellCamera(), nullptr);
    EXPECT_EQ(children[1]->fTimeMultiplier(), 1.0f);
}

// The camera steers its shells with the player's sticks: the move stick down slows the shell
// from 1 towards 0.1 at 1.2 per second, 0.7 after 0.25 s; the player's time in the camera
// counts the 0.25 s.
TEST_F(ProjectileShellCamera, TheCameraSteersItsShellsWithTheSticks)
{
    tProjectileLogic::tHost host = mHost;
    host.mSticks = [](tPlayer&, Ekr::Math::tVec2f& aim, Ekr::Math::tVec2f& move)
    {
        aim = Ekr::Math::tVec2f(0.0f, 0.0f);
        move = Ekr::Math::tVec2f(0.0f, -1.0f);
        return true;
    };
    tProjectileLogic::fSetHost(host);
    tShellLogic* shell = fShell(tVec3f(0.0f, 50.0f, 0.0f));
    const tPlayerPtr player(new tPlayer);
    const Ekr::tLogic* const shells[] = {shell};
    const Ekr::tRefCounterPtr<tShellCamera> camera(new tShellCamera(nullptr, player.fGetRawPtr(), shells, 1));
    camera->fUpdateTripod(0.25f);
    EXPECT_NEAR(shell->fTimeMultiplier(), 0.7f, 1e-6f);
    EXPECT_EQ(player->fStats().fStatValue(Ekr::tStringPtr("SESSION_STATS_TIME_IN_SHELLCAM")), 0.25f);
    camera->fOnRemoved();
}
} // namespace
} // namespace Gav
