/*
 * Runs short scripts against native objects placed in the root table, then checks the outcome on
 * the native side or through further script expressions. The first test covers the proximity
 * bindings: the walk's three results, the filters, the flags and the shapes. The second covers the
 * entity setters that start at a root and reach the entities below it, using a logic that records
 * the states it receives.
 */
#include "engine/scene/proximity/ProximityScriptExports.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tStateableEntity.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
class ProximityScript : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the proximity classes are added to the VM it has
        // prepared.
        tEntityScriptTestVm::SetUp();
        fExportProximity(fVm());
    }
};

// Keeps each state and extra value in call order, so a test can compare the whole sequence at
// once.
class tProximityScriptStateLogic : public tLogic
{
public:
    void fSetState(s32 state, s32 extra) override { mCalls.push_back({state, extra}); }
    std::vector<std::pair<s32, s32>> mCalls;
};
} // namespace

TEST_F(ProximityScript, ScriptTestsEachFoundEntityAndEditsTheFilters)
{
    tRefCounterPtr<tProximity> proximity(new tProximity());
    fVm().fRootTable().fSetInstance("prox", proximity.fGetRawPtr());
    // No entity has been considered yet, so the function is never called and the result is -1
    // although it would return true.
    EXPECT_EQ(fEval<s32>("prox.TestEachEntityForScript(function(e) { return true; })"), -1);
    EXPECT_EQ(fEval<s32>("prox.TestEachEntityForScript(null)"), -1);
    tRefCounterPtr<tEntity> a(new tEntity()), b(new tEntity());
    a->fSetName(tStringPtr("a"));
    b->fSetName(tStringPtr("b"));
    // Entities are handed to the query directly, so the test needs neither shapes nor a search.
    proximity->fConsiderEntity(a.fGetRawPtr());
    proximity->fConsiderEntity(b.fGetRawPtr());
    EXPECT_EQ(fEval<s32>("prox.EntityCount()"), 2);
    // Both names are one character long, so both calls answer true and the walk reaches its end
    // with 0.
    EXPECT_EQ(fEval<s32>("prox.TestEachEntityForScript(function(e) { return e.GetName().len() == 1; })"), 0);
    // False, or no answer at all, stops the walk.
    EXPECT_EQ(fEval<s32>("prox.TestEachEntityForScript(function(e) { return false; })"), 1);
    EXPECT_EQ(fEval<s32>("prox.TestEachEntityForScript(function(e) { })"), 1);

    // Tags 6 without 2 leave 4, the value expected below. LogicFilter.Tags is assigned whole and
    // must not affect Filter.
    ASSERT_TRUE(fRun("prox.Filter.AddTag(6); prox.Filter.RemoveTag(2); prox.LogicFilter.Tags = 9;"
                     "prox.Filter.AddProperty(3, 4); prox.SetFilterByLogicEnts(1); prox.TrackNewEnts = 1;"));
    EXPECT_EQ(proximity->fFilter().fTags(), 4u);
    EXPECT_EQ(fEval<s32>("prox.AddTag(0x100008)"), 0x100008) << "the mask back";
    EXPECT_EQ(proximity->fFilter().fTags(), 0x10000Cu) << "joined to the query's own tag filter";
    EXPECT_TRUE(proximity->fFilter().fIsActive());
    EXPECT_EQ(proximity->fLogicFilter().fTags(), 9u);
    EXPECT_EQ(proximity->fFilter().fProperties().fCount(), 1u);
    // The second removal must fail, since the pair was added once and the first removal took it.
    EXPECT_TRUE(fEval<bool>("prox.Filter.RemoveProperty(3, 4) && !prox.Filter.RemoveProperty(3, 4)"));
    EXPECT_TRUE(proximity->mFilterByLogicEnts);
    EXPECT_TRUE(proximity->mTrackNewEnts);
    EXPECT_EQ(fEval<s32>("prox.QueryInheritedProperties()"), 0);
    // The shape is added and cleared in one script, so the count of 0 below is reached after a
    // sphere went in.
    ASSERT_TRUE(
        fRun("prox.AddSphere(Math.Sphere.Construct(Math.Vec3.Construct(0, 0, 0), 2)); prox.ClearShapes();"));
    EXPECT_EQ(proximity->fShapes().fCount(), 0u);
}

// The tree is root, then door, then mesh, so a call on the root has to pass through a plain entity
// to reach the door, and through the door to reach the mesh.
TEST_F(ProximityScript, StateAndRenderSettersWalkWholeSubtrees)
{
    tRefCounterPtr<tEntity> root(new tEntity());
    tRefCounterPtr<tStateableEntity> door(new tStateableEntity());
    tRefCounterPtr<tProximityScriptStateLogic> logic(new tProximityScriptStateLogic());
    door->fAcquireLogic(logic.fGetRawPtr());
    door->fAttachAndSpawn(root.fGetRawPtr());
    tRefCounterPtr<Gfx::tRenderableEntity> mesh(new Gfx::tRenderableEntity());
    mesh->fAttachAndSpawn(door.fGetRawPtr());
    fVm().fRootTable().fSetInstance("root", root.fGetRawPtr());
    fVm().fRootTable().fSetInstance("door", static_cast<tStateableEntity*>(door.fGetRawPtr()));

    // A plain root still reaches its stateable child; the recursive form cuts the state to 16 bits.
    ASSERT_TRUE(
        fRun("StateableEntity.SetStateMaskRecursive(root, 0x10003);"
             "StateableEntity.StateMaskEnableRecursive(root, 0x12345); door.StateMaskEnable(0x12345);"));
    // The recursive setter keeps the low 16 bits: 0x10003 becomes 3.
    EXPECT_EQ(door->fStateMask(), 3u);
    // The recursive call delivers 0x12345 cut to 0x2345, while the call on the door itself
    // delivers it whole. The second number of both pairs equals the door's state mask, 3.
    EXPECT_EQ(logic->mCalls, (std::vector<std::pair<s32, s32>>{{0x2345, 3}, {0x12345, 3}}));

    // For the depth offset the script only has to run without failing; its effect on the mesh is
    // not checked.
    ASSERT_TRUE(fRun("Gfx.RenderableEntity.SetInvisible(root, true); "
                     "Gfx.RenderableEntity.SetCameraDepthOffset(root, 2.5);"));
    EXPECT_NE(mesh->fFlags() & Gfx::tRenderableEntity::cFlagInvisible, 0u);
    ASSERT_TRUE(fRun("Gfx.RenderableEntity.SetInvisible(root, false);"));
    EXPECT_EQ(mesh->fFlags() & Gfx::tRenderableEntity::cFlagInvisible, 0u);
}
} // namespace Ekr
