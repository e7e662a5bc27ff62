/*
 * Tests scripts that need entities, logics, goals and scene files together. The first two tests
 * place entities under a scene graph's root and let a recording script logic note the calls it
 * receives, so the order of spawning and deleting can be compared as text. The last one fills the
 * engine's export rows, resets the VM and checks that registering brings the scene classes back
 * and that they work.
 */
#include "engine/scene/files/SceneScriptExports.hpp"

#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/render/tTextureReference.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

#include <gtest/gtest.h>

// Entity scripts that meet the classes of the layers above the entities: goals, scene files and
// the engine's registration of every scene class.

namespace Ekr
{
namespace
{
using EntityScript = tEntityScriptTestVm;
} // namespace

TEST_F(EntityScript, TheLogicPropertyReplacesDetachesAndHidesNativeLogics)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    ASSERT_TRUE(fRun(cRecordingLogicScript));
    // The tower hangs under the graph's root, and the logics given to it below are spawned as they
    // are assigned.
    tRefCounterPtr<tEntity> tower = fEntityScriptNamed("tower", &sceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("tower", tower.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("tower.Logic == null"));

    // The variable "first" keeps the replaced logic's instance reachable, so its lost owner can be
    // checked further down.
    ASSERT_TRUE(fRun("first <- Brain(\"a\"); tower.Logic = first; tower.Logic = Brain(\"b\");"));
    EXPECT_EQ(fEval<std::string>("tower.Logic.tag"), "b");
    // A goal of the logic sees the script instance too.
    fExportGoals(fVm());
    ASSERT_TRUE(fRun("goal <- AI.Goal(); goal.OnInsertion(tower.Logic);"));
    EXPECT_EQ(fEval<std::string>("goal.Logic.tag"), "b");
    EXPECT_TRUE(fEval<bool>("first.OwnerEntity == null"));
    // A value that holds no logic leaves the logic in place; null detaches it.
    ASSERT_TRUE(fRun("tower.Logic = 5;"));
    EXPECT_EQ(fEval<std::string>("tower.Logic.tag"), "b");
    ASSERT_TRUE(fRun("tower.Logic = null;"));
    EXPECT_EQ(tower->fLogic(), nullptr);
    // The text covers everything so far: replacing "a" deletes it before "b" spawns, assigning 5
    // adds no entry, and null adds the delete of "b".
    EXPECT_EQ(fEval<std::string>("Joined()"), "a:spawn a:delete b:spawn b:delete ");

    // A plain "Logic()" has no script override: the native operations run through the bindings.
    ASSERT_TRUE(fRun("tower.Logic = Logic();"));
    EXPECT_EQ(tower->fLogic()->fSceneGraph(), sceneGraph.fGetRawPtr());

    // A logic held natively has no script instance to hand out.
    tower->fAcquireLogic(new tLogic());
    EXPECT_TRUE(fEval<bool>("tower.Logic == null"));
}

TEST_F(EntityScript, AnEmptiedSceneReferenceAsksItsScriptLogicByName)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    ASSERT_TRUE(fRun(cRecordingLogicScript));
    // The reference is made from an empty resource pointer, so its one child is the entity added
    // by hand below.
    tRefCounterPtr<tSceneRefEntity> scene(new tSceneRefEntity(tResourcePtr()));
    scene->fAttachAndSpawn(&sceneGraph->fRootEntity());
    tRefCounterPtr<tEntity> child = fEntityScriptNamed("child", scene.fGetRawPtr());
    // The cast hands the object to the VM as a tEntity, the class whose "Logic" property the next
    // statement sets.
    fVm().fRootTable().fSetInstance("scene", static_cast<tEntity*>(scene.fGetRawPtr()));
    ASSERT_TRUE(fRun("scene.Logic = Brain(\"a\");"));
    // Taking away the only child empties the reference. The script logic's last recorded call is
    // then "nest", and the reference itself stays attached to the root.
    scene->fRemoveChild(child.fGetRawPtr());
    EXPECT_EQ(fEval<std::string>("calls.top()"), "a:nest");
    EXPECT_EQ(scene->fParent(), &sceneGraph->fRootEntity());
}

TEST_F(EntityScript, TheEngineRegistrationBindsTheSceneClasses)
{
    // The order matters: the rows are filled first, the reset clears the VM, and the registration
    // then binds from the rows.
    fRegisterSceneScriptExporters();
    fVm().fReset();
    fVm().fRegisterEngineClasses();
    // Squirrel raises an error on reading an unknown name, so a class that wasn't bound fails the
    // evaluation itself.
    EXPECT_TRUE(
        fEval<bool>("GoalDriven != null && Entity != null && EntityWeakPtr != null && LogicEvent != null"));
    EXPECT_TRUE(fEval<bool>("SceneRefEntity != null && TileEntity != null && SceneGraph != null"));
    EXPECT_TRUE(fEval<bool>("AI.AIData != null && AI.EkrAIGoal != null && AI.CompositeGoal != null"));
    EXPECT_EQ(fEval<s32>("EKRAIGOAL_EXIT_COMPLETED"), 2);
    EXPECT_EQ(fEval<f32>("EKRAIGOAL_NO_TIMER_OVERRIDE"), -1.f);
    EXPECT_TRUE(
        fEval<bool>("Proximity != null && ProximityPropertyGroup != null && StateableEntity != null"));
    ASSERT_TRUE(fRun("tex <- Gfx.TextureReference(); tex.SetAddressModes(ADDRESS_MODE_BORDER_BLACK);"));
    const Gfx::tTextureReference* texture =
        fScriptInstancePointer<Gfx::tTextureReference>(fVm().fRootTable().fGetSlot("tex"));
    ASSERT_NE(texture, nullptr);
    // A single mode reaches the V axis too, where ADDRESS_MODE_BORDER_BLACK reads as 4.
    EXPECT_EQ(texture->fAddressV(), 4u);
    ASSERT_TRUE(fRun("tex.SetAddressModes(ADDRESS_MODE_CLAMP, ADDRESS_MODE_MIRROR, 3);"));
    // Packs the three axes into decimal digits: U = 1 for clamp, V = 2 for mirror and W = 3 from
    // the plain integer give 100 + 20 + 3 = 123, so swapped axes would show.
    EXPECT_EQ(texture->fAddressU() * 100 + texture->fAddressV() * 10 + texture->fAddressW(), 123);
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    // One tick from a new graph makes the game time equal to the step. A quarter is exact in
    // binary, so the plain comparison below holds.
    sceneGraph->fTick(0.25f);
    fVm().fRootTable().fSetInstance("sceneGraph", sceneGraph.fGetRawPtr());
    EXPECT_EQ(fEval<f32>("sceneGraph.GameTime"), 0.25f);
}
} // namespace Ekr
