/*
 * Checks the life of the fixed effects' load lists, from none, through creation, to none again
 * after shutdown, with the names kept throughout.
 */
#include "game/effects/GameEffectsSetup.hpp"

#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The fixed effects exist from start-up under their names, holding nothing until they are
// created; created, each keeps a load list of its own, made once.
TEST(FixedGameEffects, NamedFromStartUpAndLoadedOnlyOnceCreated)
{
    // In the order of tFixedGameEffect, since the loop uses one index for both.
    const char* const names[] = {"SoldierExploded", "AirWreckageFireTrail", "DebrisFireTrail",
                                 "toybox_goal_reached"};
    for (Ekr::u32 i = 0; i < static_cast<Ekr::u32>(tFixedGameEffect::cCount); ++i)
    {
        const Ekr::tGameEffectRef& effect = fFixedGameEffect(static_cast<tFixedGameEffect>(i));
        EXPECT_EQ(effect.fName(), Ekr::tStringPtr(names[i]));
        EXPECT_EQ(effect.fLoadList(), nullptr) << names[i];
    }
    // Creating the effects needs a scene depot, so a local one stands in and the previous one is
    // put back at the end.
    Ekr::tResourceDepot depot;
    Ekr::tResourceDepot* const before = Ekr::fSceneDepot();
    Ekr::fSetSceneDepot(&depot);
    fCreateFixedGameEffects();
    const Ekr::tResourceLoadList* first = fFixedGameEffect(tFixedGameEffect::cSoldierExploded).fLoadList();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(fFixedGameEffect(tFixedGameEffect::cToyboxGoalReached).fLoadList(), nullptr);
    // A second creation must leave the same list in place, which the pointer comparison shows.
    fCreateFixedGameEffects();
    EXPECT_EQ(fFixedGameEffect(tFixedGameEffect::cSoldierExploded).fLoadList(), first) << "created once";
    // The references are static and outlive this test, so they must let their lists go before the
    // local depot is destroyed.
    fShutdownGameEffects();
    EXPECT_EQ(fFixedGameEffect(tFixedGameEffect::cSoldierExploded).fLoadList(), nullptr);
    EXPECT_EQ(fFixedGameEffect(tFixedGameEffect::cSoldierExploded).fName(),
              Ekr::tStringPtr("SoldierExploded"));
    Ekr::fSetSceneDepot(before);
}
} // namespace
} // namespace Gav
