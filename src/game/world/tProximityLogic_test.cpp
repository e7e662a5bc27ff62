/*
 * Runs trigger volumes in a ticking scene and checks what their script callbacks receive. The
 * fixture defines two script functions, one that appends the query's entity count to an array and
 * one that counts the entities handed to it, and the tests read both results back from script.
 * Boxes serve as the trigger and as the entities inside it, and a small logic moves one of them in
 * on demand. Whole frames are run, since the trigger does its work in the scene's think step.
 */
#include "game/world/tProximityLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/scene/proximity/ProximityScriptExports.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace Gav
{
namespace
{
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

// Moves its entity to the point in the move step of the frame it is sent, as a walking unit moves.
class tZoneTestMover : public Ekr::tLogic
{
public:
    explicit tZoneTestMover(const tVec3f& to) : mTo(to) {}
    void fOnSpawn() override { fRunListInsert(Ekr::cRunListMoveST); }
    void fMoveST(Ekr::f32) override
    {
        // The exchange clears the flag as it reads it, so each sending moves the entity once.
        if (std::exchange(mSent, false))
        {
            fOwnerEntity()->fMoveTo(mTo);
        }
    }
    bool mSent = false;

private:
    tVec3f mTo;
};

class ProximityLogics : public tRoadTestLevel
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        Ekr::fExportProximity(fVm());
        tProximityLogic::fExportScriptInterface(fVm());
        // The functions and their results must exist before a trigger is made, because fTrigger
        // assigns OnCount and OnNew by name.
        ASSERT_TRUE(fRun("counts <- []; news <- 0;"
                         "function OnCount(logic) { counts.append(logic.Proximity.EntityCount()); }"
                         "function OnNew(entity) { ++news; }"));
    }
    void TearDown() override
    {
        // Script lets go of the trigger first, while its machine still runs; the boxes and then
        // the base level follow.
        fRun("trigger <- null;");
        mKeptBoxes.clear();
        tRoadTestLevel::TearDown();
    }
    Ekr::tEntity* fBox(const tVec3f& lo, const tVec3f& hi, Ekr::tLogic* logic = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(tAabbf(lo, hi), false));
        if (logic != nullptr)
        {
            // The logic goes on before the spawn, so that its fOnSpawn finds the box as its owner
            // and takes its shape.
            box->fAcquireLogic(logic);
        }
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKeptBoxes.push_back(box);
        return box.fGetRawPtr();
    }
    tProximityLogic* fTrigger(bool withShape)
    {
        tProximityLogic* logic = new tProximityLogic();
        if (withShape)
        {
            fBox({100, 0, 100}, {110, 10, 110}, logic);
        }
        else
        {
            // A plain entity at the centre of the space the trigger box would fill: only the shape
            // is lacking.
            Ekr::tRefCounterPtr<Ekr::tEntity> plain(new Ekr::tEntity());
            plain->fMoveTo({105, 5, 105});
            plain->fAcquireLogic(logic);
            plain->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            mKeptBoxes.push_back(plain);
        }
        // A second call puts the newer logic under the same name, so later script lines reach that
        // one.
        fVm().fRootTable().fSetInstance("trigger", logic);
        EXPECT_TRUE(fRun("trigger.EntityCountChangedCallback = OnCount; trigger.NewEntCallback = OnNew;"));
        return logic;
    }
    void fFrames(Ekr::u32 count)
    {
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            mSceneGraph->fTick(1.0f / 30.0f);
            mSceneGraph->fStartCoRender();
            mSceneGraph->fJoinCoRender();
        }
    }
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKeptBoxes;
};

TEST_F(ProximityLogics, ReportsTheCountOnceAndEachNewEntityOnce)
{
    tProximityLogic* trigger = fTrigger(true);
    EXPECT_TRUE(Ekr::fLogicCast<Ekr::tShapeEntity>(trigger->fOwnerEntity())->fIgnoresRays())
        << "rays pass through a trigger volume";
    fBox({101, 1, 101}, {102, 2, 102});
    fBox({103, 1, 103}, {104, 2, 104});
    // Both boxes are inside before the first frame, so the count goes from 0 to 2 at once: one
    // count call, two new entities, and nothing more in the remaining frames.
    fFrames(5);
    EXPECT_EQ(fEval<Ekr::s32>("counts.len()"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("counts[0]"), 2);
    EXPECT_EQ(fEval<Ekr::s32>("news"), 2);
}

// An entity that moves into the volume in a frame's move step reaches the script in that frame.
TEST_F(ProximityLogics, AnEntityMovingInCallsTheScriptInThatFrame)
{
    fTrigger(true);
    tZoneTestMover* mover = new tZoneTestMover({105, 5, 105});
    fBox({50, 1, 50}, {51, 2, 51}, mover);
    // The box starts outside, and these frames show that the trigger is silent until it moves.
    fFrames(2);
    // Neither number can be negative, so a sum of 0 means both are 0.
    ASSERT_EQ(fEval<Ekr::s32>("counts.len() + news"), 0);
    mover->mSent = true;
    fFrames(1);
    EXPECT_TRUE(fEval<bool>("counts.len() == 1 && counts[0] == 1"));
    EXPECT_EQ(fEval<Ekr::s32>("news"), 1);
}

TEST_F(ProximityLogics, DisablingReportsTheEmptyCountOnceThenNothingUntilEnabled)
{
    tProximityLogic* trigger = fTrigger(true);
    fBox({101, 1, 101}, {102, 2, 102});
    fFrames(3);
    ASSERT_TRUE(fRun("trigger.Enabled = false;"));
    EXPECT_FALSE(trigger->fEnabled());
    // Put inside while the trigger is off; it must stay unreported until the trigger is enabled.
    fBox({103, 1, 103}, {104, 2, 104});
    fFrames(5);
    EXPECT_TRUE(fEval<bool>("counts.len() == 2 && counts[0] == 1 && counts[1] == 0"));
    EXPECT_EQ(fEval<Ekr::s32>("news"), 1);
    ASSERT_TRUE(fRun("trigger.Enabled = true;"));
    fFrames(3);
    EXPECT_TRUE(fEval<bool>("counts.len() == 3 && counts[2] == 2"));
    // The query was emptied, so both boxes count as new on enabling: the 1 from before plus 2
    // makes 3.
    EXPECT_EQ(fEval<Ekr::s32>("news"), 3);
}

TEST_F(ProximityLogics, NoShapeOrNoFunctionReportsNothing)
{
    fTrigger(false);
    fBox({101, 1, 101}, {102, 2, 102});
    fFrames(3);
    EXPECT_EQ(fEval<Ekr::s32>("counts.len()"), 0);

    fTrigger(true);
    // The box at 101 is inside this trigger, so there is something to report, but neither null nor
    // 5 is a function and both calls are skipped.
    ASSERT_TRUE(fRun("trigger.EntityCountChangedCallback = null; trigger.NewEntCallback = 5;"));
    fFrames(3);
    EXPECT_EQ(fEval<Ekr::s32>("counts.len() + news"), 0);
}
} // namespace
} // namespace Gav
