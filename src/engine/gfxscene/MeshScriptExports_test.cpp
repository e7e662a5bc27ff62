/*
 * Runs the bound script function on a model without meshes and reads the resulting box back
 * through script expressions.
 */
#include "engine/gfxscene/MeshScriptExports.hpp"

#include "engine/gfxscene/tMeshEntity.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
class MeshScript : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        fExportMeshEntity(fVm());
    }
};

TEST_F(MeshScript, CombinedWorldSpaceBoxOfAnEmptyModelIsInverted)
{
    tRefCounterPtr<tEntity> model(new tEntity());
    fVm().fRootTable().fSetInstance("model", model.fGetRawPtr());
    // The `<-` operator creates a root-table slot, so the later evaluations can still find box.
    ASSERT_TRUE(fRun("box <- MeshEntity.CombinedWorldSpaceBox(model);"));
    // From +1e10 to -1e10 on every axis.
    EXPECT_EQ(fEval<f32>("box.ComputeDiagonal.x"), -2e10f);
    // The opposite corners cancel: 1e10 + -1e10 is 0.
    EXPECT_EQ(fEval<f32>("box.ComputeCenter.y"), 0.0f);
}
} // namespace
} // namespace Ekr
