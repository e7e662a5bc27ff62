/*
 * Checks through a script VM that a breakable logic made in script keeps its three effect names
 * and, once assigned to an entity, turns that entity's mesh into debris when its piece breaks. The
 * fixture adds the breakable class to the VM and an empty scene graph beside it.
 */
#include "engine/scene/breakables/tBreakableTestScene_test.hpp"
#include "engine/scene/breakables/tDebrisPieceLogic.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
using BreakableTest::fBox;
using BreakableTest::fMesh;

class BreakableScript : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tUberBreakableLogic::fExportScriptInterface(fVm());
        mSceneGraph = tRefCounterPtr<tSceneGraph>(new tSceneGraph());
    }
    // Takes down in the reverse order of SetUp: the scene first, the base part last.
    void TearDown() override
    {
        mSceneGraph->fClear();
        mSceneGraph = tRefCounterPtr<tSceneGraph>();
        tEntityScriptTestVm::TearDown();
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

TEST_F(BreakableScript, EffectNamesReadBackAndAScriptLogicBreaks)
{
    EXPECT_TRUE(fRun("b <- UberBreakableLogic();"
                     "b.OnDestroyEffect = \"boom\";"
                     "b.OnClumpDestroyEffect = \"crumble\";"
                     "b.OnPieceDestroyEffect = \"chip\";"));
    EXPECT_EQ(fEval<std::string>("b.OnDestroyEffect + b.OnClumpDestroyEffect + b.OnPieceDestroyEffect"),
              "boomcrumblechip");
    // A second instance still reads empty, so the names belong to the instance and not to the
    // class.
    EXPECT_EQ(fEval<std::string>("UberBreakableLogic().OnPieceDestroyEffect"), "");
    EXPECT_TRUE(fEval<bool>("b instanceof Logic"));

    tEntity* owner = new tEntity();
    owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    // Added before the logic is assigned, so that the grid counted below has this mesh to make a
    // piece from.
    tMeshEntity* fragment = fMesh(*owner, fBox(0, 0, 0, 1, 1, 1), 0x1);
    fVm().fRootTable().fSetInstance("owner", owner);
    EXPECT_TRUE(fRun("owner.Logic = b;"));
    auto* logic = fLogicCast<tUberBreakableLogic>(owner->fLogic());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->fPieceDestroyEffect(), tStringPtr("chip"));
    ASSERT_EQ(logic->fGridCount(), 1u);
    logic->fGrid(0)->fPiece(0)->fBreak(Math::tVec3f(0.f));
    mSceneGraph->fTick(0.125f);
    EXPECT_NE(fLogicCast<tDebrisPieceLogic>(fragment->fLogic()), nullptr);
    EXPECT_TRUE(fRun("b = null;"));
}
} // namespace
} // namespace Ekr
