#include "game/hud/tRadialMenu.hpp"

#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui
{
namespace
{
// Opening holds one input level of the user's however often it is asked, closing gives it back
// and so does destroying an open menu; the user's own level is as before each time.
TEST(RadialMenu, TheOpenMenuHoldsOneInputLevelOfItsUser)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::s32 before = user->fInputFilterLevel();
    {
        const tRadialMenuPtr menu(new tRadialMenu({}, user.fGetRawPtr(), nullptr));
        EXPECT_EQ(menu->fInputLevel(), -1);
        menu->fFadeIn();
        const Ekr::s32 open = menu->fInputLevel();
        EXPECT_NE(open, -1);
        EXPECT_EQ(user->fInputFilterLevel(), open);
        menu->fFadeIn();
        EXPECT_EQ(menu->fInputLevel(), open);
        menu->fFadeOut();
        EXPECT_FALSE(menu->fIsOpen());
        EXPECT_EQ(user->fInputFilterLevel(), before);
        menu->fFadeOut();
        EXPECT_EQ(menu->fCallText(), "FadeIn() FadeOut()");
        menu->fFadeIn();
    }
    EXPECT_EQ(user->fInputFilterLevel(), before) << "destroyed while open";
}

// A stick pointing down (-pi/2) is passed as 3 pi/2; a script without the function answers no;
// only a money change of the menu's own user reaches the script.
TEST(RadialMenu, TheAngleIsWrappedAndOnlyTheOwnUsersCashIsTold)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tUser> other(new Ekr::tUser(false));
    const tRadialMenuPtr menu(new tRadialMenu({}, user.fGetRawPtr(), nullptr));
    EXPECT_FALSE(menu->fHighlightByAngle(-1.5707964f, 0.5f));
    EXPECT_FALSE(menu->fSelectActiveIcon());
    menu->fOnCashChange(other.fGetRawPtr(), 50);
    menu->fOnCashChange(user.fGetRawPtr(), 75);
    EXPECT_EQ(menu->fCallText(), "HighlightByAngle(4.712389,0.500000) SelectActiveIcon() OnCashChange(75)");
}
} // namespace
} // namespace Gav::Gui
