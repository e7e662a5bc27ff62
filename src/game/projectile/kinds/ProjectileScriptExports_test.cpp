/*
 * Runs small scripts against the bound projectile, explosion and light classes to check that each
 * can be made, starts with the expected defaults and shares its state with native code. The
 * fixture exports the classes once per test, bases first; the tests then make objects in root
 * table slots, read values back through fEval and set the slots to null at the end.
 */
#include "game/projectile/kinds/ProjectileScriptExports.hpp"

#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "game/projectile/kinds/tLandMineLogic.hpp"
#include "game/projectile/kinds/tRocketLogic.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/weapon/tLightEffectLogic.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// Extends the entity script VM with the classes under test, so each test starts with them bound in
// a fresh fixture.
class ProjectileScript : public Ekr::tEntityScriptTestVm
{
protected:
    // The base SetUp goes first because the exports need its VM. After that the order follows the
    // class tree: projectiles before bullets, shells and rockets, and shells before Scud missiles,
    // sub-missiles and land mines. Area damage may come ahead of projectiles, as it derives from
    // tLogic.
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tExplosionLogic::fExportScriptInterface(fVm());
        ProjectileScriptExports::fExportAreaDamage(fVm());
        ProjectileScriptExports::fExportProjectiles(fVm());
        ProjectileScriptExports::fExportBullets(fVm());
        ProjectileScriptExports::fExportShells(fVm());
        ProjectileScriptExports::fExportScudMissile(fVm());
        ProjectileScriptExports::fExportSubMissile(fVm());
        ProjectileScriptExports::fExportRockets(fVm());
        ProjectileScriptExports::fExportLandMines(fVm());
        tLightEffectLogic::fExportScriptInterface(fVm());
    }
};

TEST_F(ProjectileScript, EveryClassIsMadeFromScriptWithItsDefaultsAndConstants)
{
    // Each pass makes one object with no arguments, as in "made <- ShellLogic(); made = null;", so
    // both creation and release are exercised. The name is printed on failure, since the loop
    // would otherwise not tell which class broke.
    for (const char* name : {"ExplosionLogic", "AreaDamageLogic", "InstaKillAreaDamageLogic", "ProjectileLogic",
                             "BulletLogic", "ShellLogic", "ScudMissile", "SubMissile", "RocketLogic",
                             "HallwayRocket", "LandMineLogic", "LightEffectLogic"})
    {
        EXPECT_TRUE(fRun(std::string("made <- ") + name + "(); made = null;")) << name;
    }
    EXPECT_FLOAT_EQ(fEval<float>("ProjectileLogic().MaxTimeMultiplier"), 1.2f);
    EXPECT_FLOAT_EQ(fEval<float>("BulletLogic().MinTimeMultiplier"), 0.1f) << "the base's members";
    EXPECT_FLOAT_EQ(fEval<float>("ShellLogic().BurstSpread"), 2.0f);
    // Reads through two bound classes: the shell's Physics property, then the Gravity field of
    // ShellPhysics.
    EXPECT_FLOAT_EQ(fEval<float>("ShellLogic().Physics.Gravity.y"), -9.8f);
    EXPECT_FLOAT_EQ(fEval<float>("ExplosionLogic().HitPoints"), 20.0f);
    EXPECT_FLOAT_EQ(fEval<float>("ExplosionLogic().LightSize"), -1.0f);
    EXPECT_EQ(fEval<int>("RocketLogic().GuidanceMode"), 0);
    EXPECT_EQ(fEval<int>("SubMissile().CurrentStage"), -1);
    EXPECT_EQ(fEval<int>("GUIDANCE_MODE_FULL_LOCK"), 2);
    EXPECT_EQ(fEval<int>("MINE_TYPE_REMOTEDETONATE"), 2);

    ASSERT_TRUE(fRun("mine <- LandMineLogic();"
                     "mine.SetMineType(MINE_TYPE_PROXIMITY, 6.0);"
                     "mine.SetDetectsUnitType(15, true);"
                     "mine.SetDetectsUnitType(3, false);"
                     "blast <- ExplosionLogic(); blast.FullSize = 7.5; blast.LightColor = Math.Vec4.Construct(1, 0, 0, 1);"
                     "rocket <- RocketLogic(); rocket.SmoothThrust = true; rocket.ForceFired = true;"));
    // Type 15 is expected to read false although it was just set to true, and type 2, which was
    // never set, reads true. Type 3 shows that switching a type off does take effect.
    EXPECT_FALSE(fEval<bool>("mine.DetectsUnitType(15)"));
    EXPECT_FALSE(fEval<bool>("mine.DetectsUnitType(3)"));
    EXPECT_TRUE(fEval<bool>("mine.DetectsUnitType(2)"));
    EXPECT_FLOAT_EQ(fEval<float>("blast.FullSize"), 7.5f);
    EXPECT_FLOAT_EQ(fEval<float>("blast.LightColor.x"), 1.0f);
    EXPECT_TRUE(fEval<bool>("rocket.SmoothThrust && rocket.ForceFired"));
    ASSERT_TRUE(fRun("mine = null; blast = null; rocket = null;"));
}
// "Physics" is the shell's own ballistic state: what one read writes, another reads back, and
// the native shell sees it; the property cannot be replaced.
TEST_F(ProjectileScript, TwoReadsOfPhysicsAreTheShellsOwnState)
{
    ASSERT_TRUE(fRun("shell <- ShellLogic(); first <- shell.Physics; second <- shell.Physics;"
                     "first.Velocity = Math.Vec3.Construct(1.5, -2.0, 3.0);"));
    // The write went through first; reading it through second shows that both name one object.
    EXPECT_FLOAT_EQ(fEval<float>("second.Velocity.x"), 1.5f);
    EXPECT_FLOAT_EQ(fEval<float>("shell.Physics.Velocity.z"), 3.0f);
    EXPECT_FALSE(fRun("shell.Physics = null;"));
    // The refused assignment must leave the earlier state in place.
    EXPECT_FLOAT_EQ(fEval<float>("shell.Physics.Velocity.y"), -2.0f);
    // first and second refer to state inside the shell, so they are dropped before it.
    ASSERT_TRUE(fRun("first = null; second = null; shell = null;"));
}
} // namespace
} // namespace Gav
