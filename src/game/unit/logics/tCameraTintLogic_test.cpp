#include "game/unit/logics/tCameraTintLogic.hpp"

#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec4f;

// A part's logic answers "SpecialCamTint" with the game camera's unit tint of the player whose
// index the renderer gives; any other name, or an application that gives none, the default
// tint. It is a logic of its own, no unit.
TEST(CameraTintLogic, APartTakesTheGameCameraTintOfThePlayerItIsDrawnFor)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> part(new Ekr::tEntity());
    EXPECT_EQ(tSpecialCamTintLogic::fAttachSpecialCamTintLogic(nullptr), nullptr);
    tSpecialCamTintLogic* logic = tSpecialCamTintLogic::fAttachSpecialCamTintLogic(part.fGetRawPtr());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(part->fLogic(), logic);
    EXPECT_EQ(Ekr::fLogicCast<tSpecialCamTintLogic>(part->fLogic()), logic);
    EXPECT_EQ(tUnitLogic::fFromEntity(part.fGetRawPtr()), nullptr);

    tVec4f out(9.0f, 9.0f, 9.0f, 9.0f);
    logic->fQueryInstanceVector(out, tUnitLogic::fCameraTintKey(), 1);
    EXPECT_EQ(out, tVec4f(1.0f, 1.0f, 1.0f, 1.0f)) << "no application to ask";

    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mGameCameraTint = [](Ekr::s32 player)
    { return tVec4f(0.25f * static_cast<float>(player), 0.0f, 0.0f, 0.5f); };
    logic->fQueryInstanceVector(out, tUnitLogic::fCameraTintKey(), 2);
    EXPECT_EQ(out, tVec4f(0.5f, 0.0f, 0.0f, 0.5f));
    logic->fQueryInstanceVector(out, Ekr::tStringPtr("Glow"), 2);
    EXPECT_EQ(out, tVec4f(1.0f, 1.0f, 1.0f, 1.0f)) << "another name";
    host.fEnd();

    // A unit answers the same query with its own per-player looks (the default before spawning).
    const Ekr::tRefCounterPtr<tUnitLogic> unit(new tUnitLogic());
    unit->fQueryInstanceVector(out, tUnitLogic::fCameraTintKey(), 0);
    EXPECT_EQ(out, tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}
} // namespace
} // namespace Gav
