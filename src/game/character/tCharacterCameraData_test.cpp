// What the camera of a used unit reads of a character through the unit's camera services: the
// weapon in its hands gives the scope offset and hears the scope blend, and a user-controlled
// character tells whether it sprints. Other units give neither.

#include "game/camera/tCameraUnitServices.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/unit/tUnitCameraServices.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

TEST(CharacterCameraData, TheHeldWeaponsScopeOffsetAndTheSprint)
{
    fInstallUnitCameraServices();
    tCameraUnitServices& services = tCameraUnitServices::fGet();
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    tUserControllableCharacterLogic* const hero = new tUserControllableCharacterLogic();
    entity->fAcquireLogic(hero);
    tVec3f offset(9.0f);
    EXPECT_FALSE(services.fWeaponScopeOffset(*hero, offset)) << "no weapon in hand";

    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    desc->mScopeAdjust = tVec3f(1.0f, 2.0f, 3.0f);
    ASSERT_NE(hero->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(), true), nullptr);
    hero->fRefreshWeaponEnables();
    ASSERT_NE(hero->fCurrentWeapon(), nullptr);
    ASSERT_TRUE(services.fWeaponScopeOffset(*hero, offset));
    EXPECT_EQ(offset, tVec3f(1.0f, 2.0f, 3.0f));

    EXPECT_FALSE(services.fSprinting(*hero));
    hero->mSprinting = true;
    EXPECT_TRUE(services.fSprinting(*hero));

    const Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity());
    tUnitLogic* const unit = new tUnitLogic();
    other->fAcquireLogic(unit);
    EXPECT_FALSE(services.fSprinting(*unit));
    EXPECT_FALSE(services.fWeaponScopeOffset(*unit, offset));
}
} // namespace
} // namespace Gav
