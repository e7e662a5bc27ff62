/*
 * Follows one change of the shared depth of field from script and dev menu into a living camera.
 * It checks the setting and the camera's copy separately, since the copy may lag until a tick or a
 * switch refreshes it.
 */
#include "game/camera/tCameraPathController.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec4f;

// The setting starts at (3, 200, 8, 800); a script's change reaches a running flight at its next
// update, and the setting outlives the camera.
TEST(CameraPathController, TheDepthOfFieldFollowsTheSettingFromTheNextUpdate)
{
    Ekr::tDevVarBase* const variable =
        Ekr::tDevMenu::fInstance().fFindVariable("Renderer_PostEffects_FollowPathCam_DOF");
    ASSERT_NE(variable, nullptr);
    const Ekr::f32 defaults[4] = {3.0f, 200.0f, 8.0f, 800.0f};
    // The variable is shared by the whole process, so the test sets its starting values here and
    // puts them back at the end.
    variable->fSetFromNumbers(defaults);

    // With a null viewport nothing reaches the post effects, and without a flight the tick only
    // refreshes the copy and counts time.
    const Ekr::tRefCounterPtr<tCameraPathController> camera(
        new tCameraPathController(nullptr, nullptr, Ekr::tStringPtr("flyIn"), true));
    EXPECT_EQ(camera->fDepthOfField(), tVec4f(3.0f, 200.0f, 8.0f, 800.0f));

    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    // The script below builds its argument with Math.Vec4, so the math interface is exported
    // before it runs.
    Ekr::Math::fExportScriptInterface(vm);
    tCameraPathController::fExportScriptInterface(vm);
    ASSERT_TRUE(vm.fCompileAndRun("FollowPathCamera.SetDepthOfField(Math.Vec4.Construct(1, 2, 3, 4));", "dof.nut"));
    EXPECT_EQ(tCameraPathController::fDepthOfFieldSetting(), tVec4f(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(camera->fDepthOfField(), tVec4f(3.0f, 200.0f, 8.0f, 800.0f)) << "not before its update";
    camera->fOnTick(0.1f);
    EXPECT_EQ(camera->fDepthOfField(), tVec4f(1.0f, 2.0f, 3.0f, 4.0f));

    // The dev menu sets the same value.
    variable->fSetItemFromText(0, "5");
    // Switching off refreshes the copy too, so no tick is needed: item 0 turns (1, 2, 3, 4) into
    // (5, 2, 3, 4).
    camera->fSetActive(false);
    EXPECT_EQ(camera->fDepthOfField(), tVec4f(5.0f, 2.0f, 3.0f, 4.0f));
    variable->fSetFromNumbers(defaults);
}
} // namespace
} // namespace Gav
