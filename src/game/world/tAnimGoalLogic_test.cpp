/*
 * Checks the run-list membership of an animated goal object over its life in a scene, and its
 * answers to logic events. The first test spawns, pauses, resumes and deletes a real entity; the
 * second calls the event handler directly on a logic that was never given to an entity.
 */
#include "game/world/tAnimGoalLogic.hpp"

#include "game/unit/tUnitLogic.hpp"
#include "game/flags/GameFlags.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tLogic;

// A logic holds one slot per run list, and cNotInList marks a list it is not in.
bool fIn(const tLogic& logic, Ekr::u32 list)
{
    return logic.fRunListSlot(list) != tLogic::cNotInList;
}

// Spawned, it animates and moves on its two lists, its goal-driven logic an extra logic of the
// entity; a pause leaves both lists; the deletion leaves every list.
TEST(AnimGoalLogic, SpawnsItsGoalDrivenLogicAndAnimatesWhileNotPaused)
{
    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    tAnimGoalLogic* const logic = new tAnimGoalLogic();
    // This reference keeps the logic alive after the entity is deleted, so the loop at the end can
    // still read its slots.
    const Ekr::tRefCounterPtr<tLogic> held(logic);
    // Holds before any entity is involved, since the constructor sets the owner logic.
    EXPECT_EQ(logic->fAnimatable()->fOwnerLogic(), logic);
    entity->fAcquireLogic(logic);
    entity->fAttachAndSpawn(&scene->fRootEntity());
    EXPECT_TRUE(fIn(*logic, Ekr::cRunListAnimateMT));
    EXPECT_TRUE(fIn(*logic, Ekr::cRunListMoveST));
    ASSERT_EQ(entity->fExtraLogicCount(), 1u);
    EXPECT_EQ(entity->fExtraLogic(0), logic->fGoalDriven());
    EXPECT_TRUE(fIn(*logic->fGoalDriven(), Ekr::cRunListActST));
    logic->fOnPause(1);
    EXPECT_FALSE(fIn(*logic, Ekr::cRunListAnimateMT));
    EXPECT_FALSE(fIn(*logic, Ekr::cRunListMoveST));
    // Rejoining matters for the last check: if the logic stayed paused, it would be out of the
    // animate and move lists already, and the deletion would prove nothing about them.
    logic->fOnPause(0);
    EXPECT_EQ(fLogicCast<tAnimGoalLogic>(entity->fLogic()), logic);
    entity->fDeleteImmediate();
    for (Ekr::u32 list = 0; list < Ekr::cRunListCount; ++list)
    {
        EXPECT_FALSE(fIn(*logic, list)) << list;
    }
}

// Only an animation event carrying an effect key frame is handled (its effect played), and a
// reapplied motion state is swallowed.
TEST(AnimGoalLogic, HandlesEffectKeyFramesAndSwallowsReappliedMotionStates)
{
    const Ekr::tRefCounterPtr<tAnimGoalLogic> logic(new tAnimGoalLogic());
    // Builds a context whose key frame differs between cases only in its kind; the tag stays the
    // same.
    const auto keyFrame = [](Ekr::u32 type)
    {
        Ekr::Anim::tKeyFrameEvent key;
        key.mType = type;
        key.mTag = Ekr::tStringPtr("Dust");
        return new Ekr::tKeyFrameEventContext(key);
    };
    struct tCase
    {
        const char* mWhat;
        Ekr::tLogicEvent mEvent;
        bool mHandled;
    };
    // The kind one above cKeyFrameEffect shows that the handler compares for equality: the event
    // id matches, yet the answer is false. The case without a context takes the null branch to the
    // same answer.
    const tCase cases[] = {
        {"effect key frame", Ekr::tLogicEvent(GAME_EVENT_ANIMATION, keyFrame(tUnitLogic::cKeyFrameEffect)), true},
        {"other key frame", Ekr::tLogicEvent(GAME_EVENT_ANIMATION, keyFrame(tUnitLogic::cKeyFrameEffect + 1)), false},
        {"animation without key frame", Ekr::tLogicEvent(GAME_EVENT_ANIMATION), false},
        {"reapplied motion state", Ekr::tLogicEvent(GAME_EVENT_REAPPLY_MOTION_STATE), true},
        {"unit destroyed", Ekr::tLogicEvent(GAME_EVENT_UNIT_DESTROYED), false},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(logic->fHandleLogicEvent(c.mEvent), c.mHandled) << c.mWhat;
    }
}
} // namespace
} // namespace Gav
