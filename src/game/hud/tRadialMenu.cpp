/*
 * Passes a radial menu's opening, closing, highlighting and cash changes on by name, and holds one
 * of its user's input filter levels while open. The constructor creates the canvas and then starts
 * listening for money; fFadeIn and fFadeOut pair up through mOpen and mInputLevel, and the
 * destructor covers a menu destroyed while open. Calls given to fKeep can be read back as text.
 */
#include "game/hud/tRadialMenu.hpp"

#include "game/controls/tGameController.hpp"
#include "game/hud/base/HudScriptClass.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/level/services/tLevelOutlets.hpp"

namespace Gav::Gui
{
namespace
{
constexpr Ekr::f32 cTurn = 6.28318530718f;
}

tRadialMenu::tRadialMenu(const Ekr::tResourcePtr& script, Ekr::tUser* user, tGameController* controller)
    : Ekr::tScriptObjectPtr(script), mUser(user), mController(controller)
{
    // Connected only to the user's own player.
    mCashListener.fBind(this,
                        [](void* self, tPlayer* player)
                        {
                            tRadialMenu& menu = *static_cast<tRadialMenu*>(self);
                            // The notification carries no amount, so the player's money is looked
                            // up here.
                            menu.fOnCashChange(menu.fUser(), tHudServices::fGet().fMoneyOf(player));
                        });
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateRadialMenu"), this);
    tHudServices::fGet().fListenToMoney(user, mCashListener);
}

tRadialMenu::~tRadialMenu()
{
    // Still set only if the menu was not faded out, so a level is never given back twice.
    if (mInputLevel != -1 && mUser)
    {
        mUser->fDecInputFilterLevel(mInputLevel);
    }
}

void tRadialMenu::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    tHudScriptClass<tRadialMenu> menu(vm.fVm());
    menu.fProp("GameController", &tRadialMenu::fController);
    vm.fNamespace("Gui").fBind(cScriptName, menu);
}

void tRadialMenu::fFadeIn()
{
    // A second fade-in would take another level and overwrite the first, which could then not be
    // released.
    if (mOpen)
    {
        return;
    }
    mOpen = true;
    mInputLevel = mUser ? mUser->fIncInputFilterLevel() : -1;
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
    if (mInputLevel != -1 && mUser)
    {
        mUser->fDecInputFilterLevel(mInputLevel);
    }
    mInputLevel = -1;
}

bool tRadialMenu::fHighlightByAngle(Ekr::f32 angle, Ekr::f32 magnitude)
{
    // Adds one turn to negative angles only: -1.5708 becomes about 4.7124, while 7.0 passes
    // unchanged.
    return fAsk("HighlightByAngle", angle < 0.0f ? angle + cTurn : angle, magnitude);
}

bool tRadialMenu::fHighlightByPosition(const Ekr::Math::tVec2f& position, Ekr::f32 value)
{
    return fAsk("HighlightByPosition", position, value);
}

void tRadialMenu::fOnCashChange(const Ekr::tUser* user, Ekr::s32 money)
{
    // Without the null test, a menu with no user would match a null user.
    if (user != nullptr && user == mUser.fGetRawPtr())
    {
        fCall("OnCashChange", money);
    }
}

void tRadialMenu::fKeep(tCall call)
{
    fRecordCall(mCalls, std::move(call));
}

std::string tRadialMenu::fCallText() const
{
    // Calls are joined by spaces and arguments by commas, as in "First() Second(a,b)"; no calls
    // give an empty text.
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
