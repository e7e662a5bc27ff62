/*
 * Checks shells and land mines in a running scene: the arc, bounces, bursts, mine groups and
 * blasts, and the link to the shell camera. The fixture spawns a shell with a descriptor and can
 * replace the burst service by one that creates plain shells and lists them. Tests set counts and
 * timers after the spawn, advance the scene with fFrame and compare the flight state with values
 * worked out by hand. A derived fixture adds the camera hooks for the last two tests.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/player/tPlayer.hpp"
#include "game/projectile/kinds/tLandMineLogic.hpp"
#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/projectile/kinds/tFakeShellServices_test.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"

#include <cmath>
#include <optional>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

class ShellLogic : public tProjectileScene
{
protected:
    void TearDown() override
    {
        // The replacement service uses this fixture and its scene, so it is removed before the
        // scene is torn down.
        mBursts.reset();
        tProjectileScene::TearDown();
    }
    // A shell with a descriptor (table gravity 0) flying from the point.
    tShellLogic* fShell(tShellLogic* shell, const tVec3f& at, const tVec3f& velocity, const tShotData& base = tShotData(0))
    {
        // Works on a copy, since a descriptor is added when the caller gave none. Without it
        // fInitPhysics would skip reading gravity and bounces.
        tShotData shot = base;
        if (!shot.mDesc)
        {
            shot.mDesc = tWeaponDesc::fCreate();
        }
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        // The entity is placed before fInitPhysics, which reads the starting position from the
        // owner's matrix. The launch velocity must be set by then too.
        entity->fMoveTo(at);
        shell->fSetShotData(shot);
        shell->fSetLaunchVelocity(velocity);
        entity->fAcquireLogic(shell);
        entity->fAttachAndSpawn(&fRoot());
        shell->fInitPhysics();
        fKeep(shell);
        return shell;
    }
    // Bursts spawn plain shells below the root, listed in the vector.
    void fSpawnChildrenInto(std::vector<tShellLogic*>& children)
    {
        // The lambda keeps a reference to the caller's vector, so the vector must live until the
        // last burst.
        mBursts.emplace(
            [this, &children](tShellLogic&, const Ekr::tFilePathPtr&) -> Ekr::tEntity*
            {
                tShellLogic* child = new tShellLogic();
                Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
                entity->fAcquireLogic(child);
                entity->fAttachAndSpawn(&fRoot());
                children.push_back(child);
                fKeep(child);
                return entity.fGetRawPtr();
            });
    }
    std::optional<tFakeShellServices> mBursts;
};

// The arc is exact whatever the step: after 1 s at 9.8 (the table's 0), v = -9.8 and
// y = 100 - 9.8 / 2 = 95.1, x = 10 at 10 a second, in one step, two or twenty.
TEST_F(ShellLogic, TableGravityZeroFallsAtNinePointEightAlikeAtEveryStep)
{
    for (const int steps : {1, 2, 20})
    {
        SCOPED_TRACE(steps);
        tShellLogic* shell = fShell(new tShellLogic(), tVec3f(0.0f, 100.0f, 0.0f), tVec3f(10.0f, 0.0f, 0.0f));
        for (int i = 0; i < steps; ++i)
        {
            fFrame(1.0f / static_cast<f32>(steps));
        }
        EXPECT_NEAR(shell->fPhysics().mVelocity.y, -9.8f, 1e-4f);
        EXPECT_NEAR(shell->fPhysics().mPosition.y, 95.1f, 1e-3f);
        EXPECT_NEAR(shell->fPhysics().mPosition.x, 10.0f, 1e-3f);
        // Removes this shell before the next step size is tried.
        shell->fOwnerEntity()->fDelete();
        fFrame(0.0f);
    }
}

TEST_F(ShellLogic, BouncesOnlyOffGroundAndUsesOneBouncePerTry)
{
    // Runs the same impact on a floor without the ground tag, where the shell must end, and on one
    // with it.
    for (const bool ground : {false, true})
    {
        tHalfWayTarget* floor =
            new tHalfWayTarget(tAabbf(tVec3f(-50.0f, -1.0f, -50.0f), tVec3f(50.0f, 0.0f, 50.0f)), tVec3f(0.0f, 1.0f, 0.0f));
        floor->fAddGameTags(ground ? 0x1 : 0x0);
        floor->fAttachAndSpawn(&fRoot());
        tShellLogic* shell = fShell(new tShellLogic(), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(20.0f, -10.0f, 0.0f));
        // Set after fShell, because fInitPhysics overwrites both values from the descriptor.
        shell->fSetBounces(2, 1.0f);
        // Found, held one act step, handled: w = v - 2 (v . n) n = (20, 10, 0), above both limits.
        fFrame(0.1f);
        ASSERT_EQ(shell->fHitEntity(), floor) << ground;
        fFrame(0.1f);
        fFrame(0.1f);
        EXPECT_EQ(shell->fIsDead(), !ground) << ground;
        if (ground)
        {
            // One of the two bounces is used. The sideways speed is unchanged, because the floor's
            // normal is vertical and the restitution is 1.
            EXPECT_EQ(shell->fBouncesLeft(), 1);
            EXPECT_FLOAT_EQ(shell->fPhysics().mVelocity.x, 20.0f);
            EXPECT_GT(shell->fPhysics().mVelocity.y, 0.0f);
        }
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}

TEST_F(ShellLogic, TheCountdownBurstsOnFrameTimeIntoTheForwardHalf)
{
    std::vector<tShellLogic*> children;
    fSpawnChildrenInto(children);
    // With a count of 0 the shell must still end when the countdown runs out, just without
    // children.
    for (const Ekr::s32 count : {0, 5})
    {
        children.clear();
        tShellLogic* shell = fShell(new tShellLogic(), tVec3f(0.0f, 50.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f));
        shell->mBurstCount = count;
        shell->mBurstCountdown = 2.0f;
        // Slowed to a tenth: the countdown still runs on frame time.
        shell->fUpdateTimeMultiplier(-1.0f, 10.0f);
        // Seven frames of 0.25 s leave 0.25 s on the countdown. The eighth brings it to exactly 0,
        // so this also covers a countdown that does not go below zero.
        for (int frame = 0; frame < 7; ++frame)
        {
            fFrame(0.25f);
        }
        EXPECT_FALSE(shell->fIsDead()) << "1.75 s";
        fFrame(0.25f);
        EXPECT_TRUE(shell->fIsDead()) << count;
        ASSERT_EQ(children.size(), static_cast<std::size_t>(count));
        // The falling shell's forward axis points down. Each child got the spread (2 along a
        // direction of the forward half), then two steps of gravity at the inherited tenth of
        // 0.25 s: its set-up's and the frame's co-render step.
        const tVec3f forward = shell->fOwnerEntity()->fGetMatrix().fZAxis();
        // The two steps together add -2 * 9.8 * 0.025 = -0.49 to the vertical speed.
        const tVec3f fall(0.0f, -2.0f * 9.8f * 0.25f * 0.1f, 0.0f);
        for (tShellLogic* child : children)
        {
            // Taking off the parent's velocity and the fall leaves the random push alone. Its
            // direction has unit length, so its size is the default spread of 2.
            const tVec3f spread = child->fPhysics().mVelocity - shell->fPhysics().mVelocity - fall;
            EXPECT_NEAR(spread.fLength(), 2.0f, 1e-4f);
            EXPECT_GE(spread.fDot(forward), 0.0f);
            EXPECT_FALSE(child->fIsDead());
        }
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}

using LandMineLogic = ShellLogic;

// These tests use the shell fixture under a second name, so they are listed as a suite of their
// own.
TEST_F(LandMineLogic, TheFourthMineOfAnOwnerFusesTheOldest)
{
    // The oldest mine is a proximity mine in the first round and already timed, with 0.4 s, in the
    // second.
    for (const f32 oldestFuse : {-1.0f, 0.4f})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
        owner->fAttachAndSpawn(&fRoot());
        tShotData shot(0);
        shot.mOwnerUnit.fReset(owner.fGetRawPtr());
        std::vector<tLandMineLogic*> mines;
        for (int i = 0; i < 4; ++i)
        {
            tLandMineLogic* mine = new tLandMineLogic();
            if (i == 0)
            {
                if (oldestFuse > 0.0f)
                {
                    mine->fSetMineType(tLandMineLogic::cMineTypeTimed, oldestFuse);
                }
                else
                {
                    mine->fSetMineType(tLandMineLogic::cMineTypeProximity, 5.0f);
                }
            }
            fShell(mine, tVec3f(static_cast<f32>(i) * 10.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f), shot);
            mines.push_back(mine);
        }
        // Four mines were placed, but the oldest has left the group when its fuse was set.
        EXPECT_EQ(tLandMineLogic::fGroupMineCount(owner.fGetRawPtr()), 3u);
        EXPECT_EQ(mines[0]->fMineType(), tLandMineLogic::cMineTypeTimed);
        // A proximity mine is turned into a timed one with a fuse of 1 s, while a shorter fuse of
        // 0.4 s is kept rather than lengthened.
        EXPECT_FLOAT_EQ(mines[0]->fMineValue(), oldestFuse > 0.0f ? 0.4f : 1.0f);
        EXPECT_TRUE(mines[0]->fIsArmed());
        EXPECT_FALSE(mines[1]->fIsArmed());
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
    // Owners gone lose their groups at the next placement by anybody.
    Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity());
    other->fAttachAndSpawn(&fRoot());
    tShotData shot(0);
    shot.mOwnerUnit.fReset(other.fGetRawPtr());
    fShell(new tLandMineLogic(), tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f), shot);
    // The two owners of the rounds above are gone, so this placement leaves just the group of the
    // new owner.
    EXPECT_EQ(tLandMineLogic::fGroupCount(), 1u);
}

TEST_F(LandMineLogic, DetectedTypesOnlyZeroToFourteen)
{
    tLandMineLogic mine;
    // Bits 1 to 5 and bit 14 are set at the start.
    EXPECT_EQ(mine.fDetectedUnitTypes(), 0x403Eu);
    // 15 is the first value above the range and -1 the first below. Refusing such values matters
    // because shifting a 32-bit value by -1 or 40 is undefined in C++.
    for (const Ekr::s32 type : {15, -1, 31, 40})
    {
        mine.fSetDetectsUnitType(type, true);
        EXPECT_FALSE(mine.fDetectsUnitType(type));
    }
    EXPECT_EQ(mine.fDetectedUnitTypes(), 0x403Eu);
    mine.fSetDetectsUnitType(3, false);
    mine.fSetDetectsUnitType(12, true);
    // Clearing bit 3 turns 0x403E into 0x4036, and setting bit 12 makes it 0x5036.
    EXPECT_EQ(mine.fDetectedUnitTypes(), 0x5036u);
}

TEST_F(LandMineLogic, AMineReachedByABlastExplodesAtItsNextActStepAndChains)
{
    tLandMineLogic* mine = new tLandMineLogic();
    mine->fSetMineType(tLandMineLogic::cMineTypeRemoteDetonate, 0.0f);
    mine->fSetExplosion(6.0f, 100.0f, 0.0f, 20.0f);
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    // Gives the mine a body one unit wide. Its near side is 2.5 units from the origin, within the
    // blast's full size of 5.
    entity->fAddChild(new Ekr::tBoxEntity(tAabbf(tVec3f(-0.5f, -0.5f, -0.5f), tVec3f(0.5f, 0.5f, 0.5f)), false));
    entity->fMoveTo(tVec3f(3.0f, 0.0f, 0.0f));
    mine->fSetForceFired(true);
    mine->fSetShotData(tShotData(0));
    entity->fAcquireLogic(mine);
    entity->fAttachAndSpawn(&fRoot());
    fKeep(mine);
    EXPECT_TRUE(mine->fIsArmed()) << "force-fired mines arm at spawn";

    Ekr::tRefCounterPtr<Ekr::tEntity> blast(new Ekr::tEntity());
    tExplosionLogic* explosion = new tExplosionLogic();
    explosion->fSetFullSize(5.0f);
    explosion->fSetGrowRate(100.0f);
    blast->fAcquireLogic(explosion);
    blast->fAttachAndSpawn(&fRoot());
    int frames = 0;
    // The limit of ten frames lets the test fail at the assertion below instead of looping for
    // ever if the blast does not reach the mine.
    while (!mine->fDetonateRequested() && frames < 10)
    {
        fFrame(0.05f);
        ++frames;
    }
    ASSERT_TRUE(mine->fDetonateRequested());
    // Being reached merely records a request; the mine is still alive until its next act step.
    EXPECT_FALSE(mine->fIsDead());
    fFrame(0.05f);
    EXPECT_TRUE(mine->fIsDead()) << "exploded at its next act step";
    Ekr::u32 explosions = 0;
    fFrame(0.0f);
    fRoot().fForEachChild([&](Ekr::tEntity& child)
                          { explosions += Ekr::fLogicCast<tExplosionLogic>(child.fLogic()) != nullptr ? 1 : 0; });
    EXPECT_GE(explosions, 1u) << "the mine's own blast";
}
// Shells in a scene under a shell camera, with the projectile library's camera hooks.
class ShellLogicUnderCamera : public ShellLogic
{
protected:
    void SetUp() override
    {
        // The scene is set up before the camera hooks are installed, and TearDown undoes the two
        // in reverse order.
        ShellLogic::SetUp();
        tProjectileLogic::fInstallShellCameraServices();
    }
    void TearDown() override
    {
        tProjectileLogic::fUninstallShellCameraServices();
        ShellLogic::TearDown();
    }
    tShellLogic* fStillShell(const tVec3f& at)
    {
        return ShellLogic::fShell(new tShellLogic(), at, tVec3f(0.0f, 0.0f, 0.0f));
    }
    Ekr::tRefCounterPtr<tShellCamera> fCamera(std::vector<const Ekr::tLogic*> shells)
    {
        // No player is passed, so cameras made here are for tests that do not read the sticks.
        return Ekr::tRefCounterPtr<tShellCamera>(
            new tShellCamera(nullptr, nullptr, shells.data(), static_cast<Ekr::u32>(shells.size())));
    }
};

// A burst hands its sub-shells to the camera and backs it off; the parent leaves it; each
// sub-shell that ends leaves its last frame; when the camera goes every shell is let go with
// its time multiplier back to 1.
TEST_F(ShellLogicUnderCamera, ABurstHandsItsSubShellsToTheCamera)
{
    std::vector<tShellLogic*> children;
    fSpawnChildrenInto(children);
    tShellLogic* shell = fStillShell(tVec3f(0.0f, 50.0f, 0.0f));
    shell->mBurstCount = 3;
    shell->mBurstCountdown = 0.5f;
    const Ekr::tRefCounterPtr<tShellCamera> camera = fCamera({shell});
    EXPECT_EQ(shell->fShellCamera(), camera.fGetRawPtr());
    fFrame(0.25f);
    fFrame(0.25f);
    ASSERT_TRUE(shell->fIsDead());
    ASSERT_EQ(children.size(), 3u);
    // The parent has left, so the three shells counted next are its children.
    EXPECT_EQ(shell->fShellCamera(), nullptr);
    EXPECT_EQ(camera->fShellCount(), 3u);
    EXPECT_EQ(camera->fBurstFrameCount(), 0u) << "the followed shell keeps no frame";
    for (tShellLogic* child : children)
    {
        EXPECT_EQ(child->fShellCamera(), camera.fGetRawPtr());
    }
    camera->fUpdateTripod(0.1f);
    EXPECT_NEAR(camera->fSetBack(), 0.1f, 1e-6f);

    // Ending one child lowers the shell count to two and leaves one stored frame.
    children[0]->fDetonate();
    EXPECT_TRUE(children[0]->fIsDead());
    EXPECT_EQ(camera->fShellCount(), 2u);
    EXPECT_EQ(camera->fBurstFrameCount(), 1u);

    // Slows the child first, so that the return to exactly 1 after the camera's removal shows the
    // reset.
    children[1]->fUpdateTimeMultiplier(-1.0f, 10.0f);
    EXPECT_LT(children[1]->fTimeMultiplier(), 1.0f);
    camera->fOnRemoved();
    EXPECT_EQ(children[1]->fShellCamera(), nullptr);
    EXPECT_EQ(children[1]->fTimeMultiplier(), 1.0f);
}

// The camera steers its shells with the player's sticks: the move stick down slows the shell
// from 1 towards 0.1 at 1.2 per second, 0.7 after 0.25 s; the player's time in the camera
// counts the 0.25 s.
TEST_F(ShellLogicUnderCamera, TheCameraSteersItsShellsWithTheSticks)
{
    // Declared before the camera, so it is destroyed after it and the faked sticks stay available
    // for the camera's whole life.
    tFakeProjectileServices host(tFakeProjectileServices::cOverInstalled);
    host.mSticks = [](tPlayer&, Ekr::Math::tVec2f& aim, Ekr::Math::tVec2f& move)
    {
        aim = Ekr::Math::tVec2f(0.0f, 0.0f);
        move = Ekr::Math::tVec2f(0.0f, -1.0f);
        return true;
    };
    tShellLogic* shell = fStillShell(tVec3f(0.0f, 50.0f, 0.0f));
    const tPlayerPtr player(new tPlayer);
    const Ekr::tLogic* const shells[] = {shell};
    // Made directly instead of through fCamera, because here the camera needs a player whose
    // sticks it reads and whose statistics it updates.
    const Ekr::tRefCounterPtr<tShellCamera> camera(new tShellCamera(nullptr, player.fGetRawPtr(), shells, 1));
    camera->fUpdateTripod(0.25f);
    EXPECT_NEAR(shell->fTimeMultiplier(), 0.7f, 1e-6f);
    EXPECT_EQ(player->fStats().fStatValue(Ekr::tStringPtr("SESSION_STATS_TIME_IN_SHELLCAM")), 0.25f);
    camera->fOnRemoved();
}
} // namespace
} // namespace Gav
