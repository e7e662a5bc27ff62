/*
 * Drives the entity and logic classes from script text and checks the outcome on both sides. Each
 * test makes its entities natively, puts them in the root table with fSetInstance, runs or
 * evaluates script on them, then reads the result through fEval or from the native object.
 * Delete() takes effect only when the scene graph ticks, so the tests that delete call fTick
 * before they look. Script slots and native counted pointers hold the same objects, so the
 * lifetime checks have to drop both.
 */
#include "engine/scene/world/EntityScriptExports.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using EntityScript = tEntityScriptTestVm;
} // namespace

TEST_F(EntityScript, WeakPointersReadNullOnceTheSceneGraphDeletedTheEntity)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    // This native pointer keeps a count through the whole test, so the weak reference goes null
    // because of the deletion, not because the memory went away.
    tRefCounterPtr<tEntity> unit = fEntityScriptNamed("unit", &sceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("unit", unit.fGetRawPtr());
    ASSERT_TRUE(fRun("weak <- EntityWeakPtr(); empty <- weak.IsNull(); weak.Entity = unit;"));
    EXPECT_TRUE(fEval<bool>("empty"));
    EXPECT_FALSE(fEval<bool>("weak.IsNull()"));
    EXPECT_EQ(fEval<std::string>("weak.Entity.GetName()"), "unit");
    EXPECT_TRUE(fEval<bool>("Entity.IsValid(unit)"));
    EXPECT_FALSE(fEval<bool>("Entity.IsValid(5)"));

    ASSERT_TRUE(fRun("unit.Delete();"));
    EXPECT_FALSE(fEval<bool>("weak.IsNull()")); // deferred until the tick
    sceneGraph->fTick(0.f);
    EXPECT_TRUE(fEval<bool>("weak.IsNull()"));
    EXPECT_TRUE(fEval<bool>("weak.Entity == null"));
    ASSERT_TRUE(fRun("unit = null; weak = null;"));
}

TEST_F(EntityScript, LogicsReachTheirEntitiesAndSceneGraph)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    tRefCounterPtr<tEntity> tower = fEntityScriptNamed("tower", &sceneGraph->fRootEntity());
    tRefCounterPtr<tLogic> logic(new tLogic());
    tower->fAcquireLogic(logic.fGetRawPtr());
    fVm().fRootTable().fSetInstance("logic", logic.fGetRawPtr());
    fVm().fRootTable().fSetInstance("tower", tower.fGetRawPtr());
    EXPECT_EQ(fEval<std::string>("logic.OwnerEntity.GetName()"), "tower");
    EXPECT_TRUE(fEval<bool>("logic.IsOwnerOrParent(tower) && logic.RootEntity != null"));
    EXPECT_TRUE(
        fEval<bool>("logic.SceneGraph != null && Logic().SceneGraph == null && Logic().OwnerEntity == null"));
    // An Entity() made by its constructor is not valid as a Logic although the class derives from
    // it, and neither is null.
    EXPECT_TRUE(fEval<bool>("Logic.IsValid(Logic()) && !Logic.IsValid(Entity()) && !Logic.IsValid(null)"));
    EXPECT_EQ(fEval<std::string>("Logic().DebugTypeName()"), "");
}

TEST_F(EntityScript, AScriptLogicLivesWhileEitherSideHoldsItAndIsFreedOnce)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    ASSERT_TRUE(fRun(cRecordingLogicScript));
    // The baseline is read after the scene graph exists and before the tower does, so later counts
    // show only what this test adds. An entity counts as a logic too.
    const s32 baseline = tLogic::fLiveCount();

    // The script lets go first: the entity keeps the instance, and with it the logic.
    tRefCounterPtr<tEntity> tower = fEntityScriptNamed("tower", &sceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("tower", tower.fGetRawPtr());
    ASSERT_TRUE(fRun("brain <- Brain(\"a\"); tower.Logic = brain;"));
    EXPECT_TRUE(fEval<bool>("tower.Logic == brain && brain.OwnerEntity.GetName() == \"tower\""));
    ASSERT_TRUE(fRun("brain = null;"));
    fVm().fCollectGarbage();
    // Two above the baseline: the tower and the brain logic, which outlived both the script
    // variable and a garbage collection.
    EXPECT_EQ(tLogic::fLiveCount(), baseline + 2);
    ASSERT_NE(tower->fLogic(), nullptr);
    EXPECT_EQ(tower->fLogic()->fOwnerEntity(), tower.fGetRawPtr());
    // The tag lives in the script instance, so reading "a" shows that the same instance came back,
    // not a fresh one over the same native logic.
    EXPECT_EQ(fEval<std::string>("tower.Logic.tag"), "a");
    ASSERT_TRUE(fRun("tower.Delete();"));
    sceneGraph->fTick(0.f);
    // Script and native code each still hold the tower after the tick; both have to let go before
    // it can leave the count.
    ASSERT_TRUE(fRun("tower = null;"));
    tower = nullptr;
    fVm().fCollectGarbage();
    EXPECT_EQ(tLogic::fLiveCount(), baseline);

    // The entity lets go first: the script still has a working logic without an owner.
    tower = fEntityScriptNamed("tower", &sceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("tower", tower.fGetRawPtr());
    ASSERT_TRUE(fRun("brain <- Brain(\"b\"); tower.Logic = brain; tower.Delete();"));
    sceneGraph->fTick(0.f);
    ASSERT_TRUE(fRun("tower = null;"));
    tower = nullptr;
    EXPECT_EQ(tLogic::fLiveCount(), baseline + 1);
    EXPECT_TRUE(fEval<bool>("brain.OwnerEntity == null && brain.SceneGraph == null"));

    // A native count taken on a script-made logic outlasts its instance.
    tRefCounterPtr<tLogic> native(fScriptInstancePointer<tLogic>(fVm().fRootTable().fGetSlot("brain")));
    ASSERT_NE(native.fGetRawPtr(), nullptr);
    ASSERT_TRUE(fRun("brain = null;"));
    fVm().fCollectGarbage();
    EXPECT_EQ(tLogic::fLiveCount(), baseline + 1);
    native = nullptr;
    // No script instance is left, so dropping this last native count frees the logic at once, with
    // no collection needed.
    EXPECT_EQ(tLogic::fLiveCount(), baseline);

    // Each logic gets one spawn and one delete, in order; "b" gets no second delete when its
    // instance and its last count go later.
    EXPECT_EQ(fEval<std::string>("Joined()"), "a:spawn a:delete b:spawn b:delete ");
}

TEST_F(EntityScript, NamesTagsAndEnumValues)
{
    tRefCounterPtr<tEntity> root = fEntityScriptNamed("base:north", nullptr);
    tRefCounterPtr<tEntity> child = fEntityScriptNamed("gate", root.fGetRawPtr());
    tRefCounterPtr<tEntity> grandchild = fEntityScriptNamed("hinge", child.fGetRawPtr());
    fVm().fRootTable().fSetInstance("base", root.fGetRawPtr());
    // Nothing is stored under 4 yet, so the read gives -1 or the fallback passed in; once 2 is
    // stored the fallback no longer matters.
    EXPECT_EQ(fEval<s32>("base.GetEnumValue(4)"), -1);
    EXPECT_EQ(fEval<s32>("base.GetEnumValue(4, 9)"), 9);
    ASSERT_TRUE(fRun("base.SetEnumValue(4, 2);"));
    EXPECT_EQ(fEval<s32>("base.GetEnumValue(4)"), 2);
    EXPECT_EQ(fEval<s32>("base.GetEnumValue(4, 9)"), 2);

    EXPECT_EQ(fEval<std::string>("base.GetSubName()"), "north");
    EXPECT_EQ(fEval<std::string>("base.FirstChildWithName(\"hinge\").Parent.GetName()"), "gate");
    EXPECT_TRUE(fEval<bool>("base.FirstChildWithName(\"none\") == null"));
    EXPECT_EQ(fEval<s32>("base.ChildCount"), 1);
    // 6 sets bits 2 and 4 on all three entities, then 4 is taken off again, which leaves 2.
    ASSERT_TRUE(fRun("base.AddGameTagsRecursive(6); base.RemoveGameTagsRecursive(4);"));
    EXPECT_EQ(grandchild->fGameTags(), 2u);
    EXPECT_TRUE(fEval<bool>("base.HasAllGameTags(2) && !base.HasAnyGameTag(4)"));
    // The root has 2, so adding 9 (8 + 1) gives 2 | 9 = 11. The call answers 9, not the resulting
    // mask.
    EXPECT_EQ(fEval<s32>("base.AddGameTags(9)"), 9);
    EXPECT_EQ(root->fGameTags(), 11u);
    EXPECT_EQ(child->fGameTags(), 2u) << "the children keep theirs";
    EXPECT_FALSE(fEval<bool>("base.HasGameTag(0)"));
    EXPECT_TRUE(fEval<bool>("base.HasGameTag(8)"));
    // The function is called on the spot so that one expression can return both the number of
    // visits and the name seen. The array is shared by reference, so appends in the callback reach
    // the outer "seen".
    EXPECT_EQ(fEval<std::string>(
                  "function() { local seen = []; "
                  "base.ForEachChildWithNameRecursive(function(e) : (seen) { seen.append(e.GetName()); }, "
                  "\"hinge\"); return seen.len() + \":\" + seen[0]; }()"),
              "1:hinge");
}

TEST_F(EntityScript, OffsetLikeParentChildLandsTheOtherChildOnThisOne)
{
    tRefCounterPtr<tEntity> dock = fEntityScriptNamed("dock", nullptr);
    tRefCounterPtr<tEntity> socket = fEntityScriptNamed("socket", dock.fGetRawPtr());
    tRefCounterPtr<tEntity> boat = fEntityScriptNamed("boat", nullptr);
    tRefCounterPtr<tEntity> plug = fEntityScriptNamed("plug", boat.fGetRawPtr());
    dock->fMoveTo(Math::tVec3f(10.f, 0.f, 0.f));
    socket->fSetParentRelativeXForm(Math::tMat3f(Math::tMat3f::cIdentity));
    socket->fTranslate(Math::tVec3f(0.f, 2.f, 0.f)); // socket at (10, 2, 0)
    plug->fTranslate(Math::tVec3f(1.f, 0.f, 3.f));   // plug 1, 0, 3 from the boat
    plug->fUpdateParentRelative();
    fVm().fRootTable().fSetInstance("dock", dock.fGetRawPtr());
    fVm().fRootTable().fSetInstance("boat", boat.fGetRawPtr());
    ASSERT_TRUE(fRun("dock.OffsetLikeParentChild(\"socket\", boat, \"plug\");"));
    // The boat has to move so that its plug meets the socket: (10, 2, 0) - (1, 0, 3) = (9, 2, -3).
    const Math::tVec3f boatAt = boat->fGetPosition();
    EXPECT_FLOAT_EQ(boatAt.x, 9.f);
    EXPECT_FLOAT_EQ(boatAt.y, 2.f);
    EXPECT_FLOAT_EQ(boatAt.z, -3.f);
    const Math::tVec3f plugAt = plug->fGetPosition();
    EXPECT_FLOAT_EQ(plugAt.x, 10.f);
    EXPECT_FLOAT_EQ(plugAt.y, 2.f);
    EXPECT_FLOAT_EQ(plugAt.z, 0.f);
    // A missing child leaves the other entity alone.
    ASSERT_TRUE(fRun("dock.OffsetLikeParentChild(\"nothing\", boat, \"plug\");"));
    EXPECT_FLOAT_EQ(boat->fGetPosition().x, 9.f);
}

} // namespace Ekr
