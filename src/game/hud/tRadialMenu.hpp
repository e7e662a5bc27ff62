#pragma once

// A radial menu: the ring of choices a player opens over a unit, a build site or the free
// ground. Its canvas comes from the menu's script ("CanvasCreateRadialMenu", script class
// "Gui.RadialMenu"), which holds the ring, its icons and what each choice means; as it is set
// up, the menu's owner calls the canvas's methods by name ("DefaultSetup", the unit's own
// entries, "FinalizeIconSetup"), each with its arguments; a method the canvas lacks is skipped.
// The menu keeps its latest calls, in order, with their arguments as text, for the HUD and its
// tests. Open, the menu holds an input filter level of its user's of its own, so that the game
// below it does not take the user's input; its owner feeds it the pointing input and asks the
// canvas whether a choice was made (one without the method answers no). It hears the money
// changes of its user's player, when the user has one. Main thread only.

#include "game/hud/base/HudCallText.hpp"

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/user/tUser.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tGameController;
class tPlayer;
} // namespace Gav

namespace Gav::Gui
{
class tRadialMenu : public Ekr::tScriptObjectPtr
{
public:
    static constexpr const char* cScriptName = "RadialMenu";

    struct tCall
    {
        std::string mName;
        std::vector<std::string> mArguments;
    };

    // The menu of the script file for the user and the game controller (either may be null);
    // its canvas is made at once.
    tRadialMenu(const Ekr::tResourcePtr& script, Ekr::tUser* user, tGameController* controller);
    // An open menu gives its input level back.
    ~tRadialMenu() override;

    // "Gui.RadialMenu" with its "GameController".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Opens the menu: a new input filter level of the user's and "FadeIn"(); nothing when open.
    void fFadeIn();
    // Closes it: "FadeOut"() and the level given back; nothing when closed.
    void fFadeOut();
    bool fIsOpen() const noexcept { return mOpen; }
    // The input filter level the open menu holds, -1 while closed.
    Ekr::s32 fInputLevel() const noexcept { return mInputLevel; }
    // "HighlightByAngle"(angle, magnitude), the angle moved into [0, 2 pi); whether the canvas
    // highlighted something.
    bool fHighlightByAngle(Ekr::f32 angle, Ekr::f32 magnitude);
    // "HighlightByPosition"(position, value).
    bool fHighlightByPosition(const Ekr::Math::tVec2f& position, Ekr::f32 value);
    // "SelectActiveIcon"(): whether a choice was made.
    bool fSelectActiveIcon() { return fAsk("SelectActiveIcon"); }
    // "TryHotKeys"(controller): whether a hot key of the controller chose something.
    bool fTryHotKeys(tGameController* controller) { return fAsk("TryHotKeys", controller); }
    // A player's money changed: "OnCashChange"(money) when that player's user is the menu's.
    void fOnCashChange(const Ekr::tUser* user, Ekr::s32 money);
    // The canvas's method of that name with the arguments, its answer read as a truth value;
    // false when the canvas has none. The call is kept either way.
    template <typename... tArgs>
    bool fAsk(const char* name, const tArgs&... args)
    {
        fKeepCall(name, args...);
        return fCallMethodTruth(name, args...);
    }

    // Calls the canvas's method of that name with the arguments, when it has one, and keeps the
    // call either way.
    template <typename... tArgs>
    void fCall(const char* name, const tArgs&... args)
    {
        fKeepCall(name, args...);
        fCallMethod(name, args...);
    }

    const std::vector<tCall>& fCalls() const noexcept { return mCalls; }
    // The calls as one text: "Name(a,b) Name2()".
    std::string fCallText() const;
    // The script file, while it gave the menu a canvas.
    const Ekr::tResourcePtr& fScript() const noexcept { return fResource(); }
    Ekr::tUser* fUser() const noexcept { return mUser.fGetRawPtr(); }
    tGameController* fController() const noexcept { return mController; }

private:
    template <typename... tArgs>
    void fKeepCall(const char* name, const tArgs&... args)
    {
        tCall call{name, {}};
        (call.mArguments.push_back(fHudArgumentText(args)), ...);
        fKeep(std::move(call));
    }
    void fKeep(tCall call);

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tGameController* mController;
    Ekr::s32 mInputLevel = -1;
    bool mOpen = false;
    Ekr::tCallbackListener<tPlayer*> mCashListener;
    std::vector<tCall> mCalls;
};
using tRadialMenuPtr = Ekr::tRefCounterPtr<tRadialMenu>;
} // namespace Gav::Gui
