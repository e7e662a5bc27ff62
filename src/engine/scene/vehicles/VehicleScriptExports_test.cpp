/*
 * Checks the hinge binding in both directions: values set in C++ are read by script, and values
 * written by script are read back in C++.
 */
#include "engine/scene/vehicles/VehicleScriptExports.hpp"

#include "engine/scene/vehicles/tOneWayHinge.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
class VehicleScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // Binds directly, without the registration row, once the base set-up has run.
        fExportOneWayHinge(fVm());
    }
};
} // namespace

TEST_F(VehicleScript, HingePropertiesReadAndWriteTheFields)
{
    // Holds the hinge while the script table refers to it by raw pointer.
    tRefCounterPtr<Physics::tOneWayHinge> hinge(
        new Physics::tOneWayHinge(Math::tMat3f::cIdentity, Math::tMat3f::cIdentity));
    hinge->mAngle = 0.25f;
    fVm().fRootTable().fSetInstance("door", hinge.fGetRawPtr());
    EXPECT_EQ(fEval<f32>("door.Angle"), 0.25f);
    // Not assigned above, so this is the hinge's own starting value.
    EXPECT_EQ(fEval<f32>("door.Damping"), 0.1f);
    EXPECT_TRUE(fRun("door.UpperLimit = 1.5; door.LowerLimit = -0.5; door.Damping = 2.0; door.Angle = 1.0;"));
    EXPECT_EQ(hinge->mUpperLimit, 1.5f);
    EXPECT_EQ(hinge->mLowerLimit, -0.5f);
    EXPECT_EQ(hinge->mDamping, 2.f);
    EXPECT_EQ(hinge->mAngle, 1.f);
}
} // namespace Ekr
