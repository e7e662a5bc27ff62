/*
 * Follows one logic from before its spawn until after its deletion and checks at each stage which
 * run lists it is in, reading its list slots instead of playing an animation.
 */
#include "game/world/tSimpleAnimLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tLogic;

bool fInRunList(const tLogic& logic, Ekr::u32 list)
{
    return logic.fRunListSlot(list) != tLogic::cNotInList;
}

TEST(SimpleAnimLogic, RunsItsAnimationOnlyWhileSpawnedAndNotPaused)
{
    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    Ekr::tEntity* entity = new Ekr::tEntity();
    tSimpleAnimLogic* logic = new tSimpleAnimLogic();
    // Keeps the logic alive past its entity's deletion, so the loop at the end can still read its
    // slots.
    const Ekr::tRefCounterPtr<tLogic> held(logic);
    EXPECT_EQ(logic->fAnimatable()->fOwnerLogic(), logic);
    entity->fAcquireLogic(logic);
    EXPECT_FALSE(fInRunList(*logic, Ekr::cRunListAnimateMT)) << "not before the spawn";
    entity->fAttachAndSpawn(&scene->fRootEntity());
    EXPECT_TRUE(fInRunList(*logic, Ekr::cRunListAnimateMT));
    EXPECT_TRUE(fInRunList(*logic, Ekr::cRunListMoveST));
    logic->fOnPause(1);
    EXPECT_FALSE(fInRunList(*logic, Ekr::cRunListAnimateMT));
    EXPECT_FALSE(fInRunList(*logic, Ekr::cRunListMoveST));
    logic->fOnPause(0);
    EXPECT_TRUE(fInRunList(*logic, Ekr::cRunListMoveST));
    EXPECT_EQ(fLogicCast<tSimpleAnimLogic>(entity->fLogic()), logic);
    entity->fDeleteImmediate();
    // Goes through every list, not just animate and move, so a membership left behind in any of
    // them is caught.
    for (Ekr::u32 list = 0; list < Ekr::cRunListCount; ++list)
    {
        EXPECT_FALSE(fInRunList(*logic, list)) << list;
    }
}
} // namespace
} // namespace Gav
