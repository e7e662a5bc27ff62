#include "game/hud/tRadialMenu.hpp"

#include "game/hud/base/tHudServices.hpp"

#include "engine/user/tUser.hpp"

namespace Gav::Gui
{
tRadialMenu::tRadialMenu(const Ekr::tResourcePtr& script, Ekr::tUser* user, tGameController* controller)
    : mScript(script), mUser(user), mController(controller)
{
    // Connected only to the user's own player.
    mCashListener.fBind(this,
                        [](void* self, tPlayer* player)
                        {
                            tRadialMenu& menu = *static_cast<tRadialMenu*>(self);
                            menu.fOnCashChange(menu.mUser, tHudServices::fGet().fMoneyOf(player));
                        });
    tHudServices::fGet().fListenToMoney(user, mCashListener);
}

tRadialMenu::~tRadialMenu()
{
    if (mInputLevel != -1 && mUser != nullptr)
    {
        mUser->fDecInputFilterLevel(mInputLevel);
    }
}

void tRadialMenu::fFadeIn()
{
    if (mOpen)
    {
        return;
    }
    mOpen = true;
    mInputLevel = mUser != nullptr ? mUser->fIncInputFilterLevel() : -1;
    fCall("FadeIn");
}

void tRadialMenu::fFadeOut()
{
    if (!mOpen)
    {
        return;
    }
    mOpen = false;
    fCall("FadeOut");
    if (mInputLevel != -1 && mUser != nullptr)
    {
        mUser->fDecInputFilterLevel(mInputLevel);
    }
    mInputLevel = -1;
}

bool tRadialMenu::fHighlightByAngle(Ekr::f32 angle, Ekr::f32 magnitude)
{
    const Ekr::f32 turn = 6.28318530718f;
    return fAsk("HighlightByAngle", angle < 0.0f ? angle + turn : angle, magnitude);
}

bool tRadialMenu::fHighlightByPosition(const Ekr::Math::tVec2f& position, Ekr::f32 value)
{
    return fAsk("HighlightByPosition", position, value);
}

void tRadialMenu::fOnCashChange(const Ekr::tUser* user, Ekr::s32 money)
{
    if (user != nullptr && user == mUser)
    {
        fCall("OnCashChange", money);
    }
}

std::string tRadialMenu::fCallText() const
{
    std::string text;
    for (const tCall& call : mCalls)
    {
        if (!text.empty())
        {
            text += ' ';
        }
        text += call.mName + "(";
        for (std::size_t i = 0; i < call.mArguments.size(); ++i)
        {
            text += (i > 0 ? "," : "") + call.mArguments[i];
        }
        text += ")";
    }
    return text;
}
} // namespace Gav::Gui
