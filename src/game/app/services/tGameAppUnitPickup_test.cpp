// A unit's pickup indicator: the application's unit host makes it a meter over the unit.

#include "game/app/tGameApp.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/world/tWorldSpaceMeter.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
// The HUD's recording script over the application's own HUD answers.
class tPickupHud final : public Gui::Testing::tHudTestScripts
{
    void TestBody() override {}
};

std::string fJoined(tPickupHud& hud)
{
    std::string text;
    for (const std::string& call : hud.fTakeCalls())
    {
        text += call + "|";
    }
    return text;
}

// Nobody to see it: no indicator. Seen: the pickup's number as the percent, then shown, three
// units over the unit; a second pickup is refused while one is held; removal hides it and lets
// it go, and a second removal sends nothing.
TEST(GameAppUnitPickup, APickupShowsItsNumberOverTheUnitUntilRemoved)
{
    tGameApp app;
    tPickupHud hud;
    const Ekr::tRefCounterPtr<Ekr::tEntity> unseenEntity(new Ekr::tEntity);
    tUnitLogic* const unseen = new tUnitLogic;
    unseenEntity->fAcquireLogic(unseen);
    unseen->fAssignPickup(2);
    unseen->fRemovePickupIcon();
    EXPECT_EQ(fJoined(hud), "");

    hud.fMakeUser(0);
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity);
    tUnitLogic* const unit = new tUnitLogic;
    entity->fAcquireLogic(unit);
    unit->fAssignPickup(4);
    EXPECT_EQ(fJoined(hud), "SetPercent(4.00)|Show()|");
    ASSERT_EQ(entity->fChildCount(), 1u);
    const auto* meter = dynamic_cast<const Gui::tWorldSpaceMeter*>(entity->fChild(0));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->fWorldOffset(), Ekr::Math::tVec3f(0.0f, 3.0f, 0.0f));
    unit->fAssignPickup(5);
    EXPECT_EQ(fJoined(hud), "") << "one pickup at a time";
    unit->fRemovePickupIcon();
    EXPECT_EQ(fJoined(hud), "Hide()|");
    EXPECT_EQ(entity->fChildCount(), 0u);
    unit->fRemovePickupIcon();
    EXPECT_EQ(fJoined(hud), "");
}
} // namespace
} // namespace Gav
