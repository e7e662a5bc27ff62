// The root motion a vehicle transition follows, read from its animation's reference-frame keys.

#include "game/vehicle/tCharacterVehicleTransitionGoal.hpp"

#include "engine/anim/AnimScriptExports.hpp"
#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/files/tKeyFrameAnimation.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using namespace Ekr;

// "step" moves the root from the origin out to 3 along z and back to (1, 0, 2): one range 0..3
// for all components, in which 1 and 2 are whole steps of 65535 / 3. "still" has no root channel.
constexpr const char* cTransitionPack = "pack\n"
                                        "anim step length 1\n"
                                        "root\n"
                                        "pos 0 0 0 0\n"
                                        "pos 10 0 0 3\n"
                                        "pos 20 1 0 2\n"
                                        "anim still length 1\n"
                                        "bone 0\n"
                                        "pos 0 1 0 0\n";

// From the first key to the last, not the farthest: a motion of (1, 0, 2); an animation without
// root motion, and no track at all, set a motion of no length.
TEST(CharacterVehicleTransition, TheAnimationsFirstAndLastRootKeysGiveTheMotion)
{
    const AnimTest::tLoadedImage<lip::tAnimPackFile> pack(AnimTest::fCompile(cTransitionPack),
                                                          lip::cAnimPackFileType);
    ASSERT_EQ(pack.fResult(), lip::tLoadResult::cOk);
    ASSERT_EQ(pack->mAnims.fCount(), 2u);
    const Anim::tKeyFrameTrackDesc step(&pack->mAnims[0]);
    const Anim::tKeyFrameTrackDesc still(&pack->mAnims[1]);

    auto* const made = new tCharacterVehicleTransitionGoal();
    const AI::tGoalRef hold(made);
    tCharacterVehicleTransitionGoal& goal = *made;
    goal.fSetTransitionAnim(&step);
    const f32 length = std::sqrt(5.0f);
    EXPECT_NEAR(goal.mDistance, length, 1e-4f);
    EXPECT_NEAR(goal.mDirection.x, 1.0f / length, 1e-4f);
    EXPECT_NEAR(goal.mDirection.y, 0.0f, 1e-5f);
    EXPECT_NEAR(goal.mDirection.z, 2.0f / length, 1e-4f);
    // Without a character the soldier counts as standing at its parent's origin.
    EXPECT_NEAR(goal.mOffset.x, -1.0f, 1e-4f);
    EXPECT_NEAR(goal.mOffset.z, -2.0f, 1e-4f);

    for (const Anim::tKeyFrameTrackDesc* none :
         {&still, static_cast<const Anim::tKeyFrameTrackDesc*>(nullptr)})
    {
        goal.fSetTransitionAnim(none);
        EXPECT_FLOAT_EQ(goal.mDistance, 0.0f);
    }
}

class CharacterVehicleTransitionScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        fRegisterSceneScriptExporters();
        Anim::fRegisterAnimation();
        fVm().fReset();
        fVm().fRegisterEngineClasses();
        for (void (*exporter)(tScriptVm&) :
             {&tUnitLogic::fExportScriptInterface, &tCharacterLogic::fExportScriptInterface,
              &tUserControllableCharacterLogic::fExportScriptInterface,
              &tVehicleLogic::fExportScriptInterface})
        {
            exporter(fVm());
        }
    }
};

// Script says which way the move goes and hands the goal the track of its transition animation.
TEST_F(CharacterVehicleTransitionScript, SetTransitionAnimTakesAKeyFrameTrack)
{
    const AnimTest::tLoadedImage<lip::tAnimPackFile> pack(AnimTest::fCompile(cTransitionPack),
                                                          lip::cAnimPackFileType);
    ASSERT_EQ(pack.fResult(), lip::tLoadResult::cOk);
    auto* const made = new tCharacterVehicleTransitionGoal();
    const AI::tGoalRef hold(made);
    fVm().fRootTable().fSetInstance("goal", made);
    fVm().fRootTable().fSetInstance("step", const_cast<lip::tKeyFrameAnimation*>(&pack->mAnims[0]));
    ASSERT_TRUE(
        fRun("goal.IntoVehicle = true; goal.SetTransitionAnim(Anim.KeyFrameTrack.MakeOneShot(step));"));
    EXPECT_TRUE(made->mIntoVehicle) << "scripts say true";
    EXPECT_TRUE(fEval<bool>("goal.IntoVehicle"));
    EXPECT_NEAR(made->mDistance, std::sqrt(5.0f), 1e-4f);
    fVm().fRootTable().fSetInstance("goal", static_cast<tCharacterVehicleTransitionGoal*>(nullptr));
}
} // namespace
} // namespace Gav
