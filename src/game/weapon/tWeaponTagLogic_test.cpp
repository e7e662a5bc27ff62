#include "game/weapon/tWeaponTagLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "game/level/units/tLevelUnit.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// An entity's tag answers its own class and the logic class with itself, any other with null.
TEST(WeaponTagLogic, AnswersItsOwnClassAndTheLogicClassOnly)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> item(new Ekr::tEntity());
    tWeaponTagLogic* tag = new tWeaponTagLogic();
    item->fAcquireLogic(tag);
    Ekr::tLogic* logic = item->fLogic();
    EXPECT_EQ(logic->fQueryDerived(tWeaponTagLogic::cClassToken), tag);
    EXPECT_EQ(logic->fQueryDerived(Ekr::tLogic::cClassToken), tag);
    EXPECT_EQ(logic->fQueryDerived(tLevelUnit::cClassToken), nullptr);
}
} // namespace
} // namespace Gav
