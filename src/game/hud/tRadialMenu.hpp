#pragma once

// A radial menu: the ring of choices a player opens over a unit. A menu script fills it: as it
// is set up, the menu's owner calls the script's functions by name ("DefaultSetup", the unit's
// own entries, "FinalizeIconSetup"), each with its arguments; a function the script does not
// export is skipped. The menu keeps the calls it made, in order, with their arguments as text,
// for the HUD that shows it. Open, the menu holds an input filter level of its user's of its own,
// so that the game below it does not take the user's input; its owner feeds it the pointing
// input and asks the script whether a choice was made (a script without the function answers
// no). It hears the money changes of its user's player, when the user has one. Main thread
// only.

#include "game/hud/base/HudCallText.hpp"

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/math/tVector.hpp"
#include "engine/script/ScriptFiles.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tGameController;
class tPlayer;
} // namespace Gav

namespace Gav::Gui
{
class tRadialMenu : public Ekr::tRefCounter
{
public:
    struct tCall
    {
        std::string mName;
        std::vector<std::string> mArguments;
    };

    // The menu of the script file for the user and the game controller (either may be null).
    tRadialMenu(const Ekr::tResourcePtr& script, Ekr::tUser* user, tGameController* controller);
    // An open menu gives its input level back.
    ~tRadialMenu() override;
    tRadialMenu(const tRadialMenu&) = delete;
    tRadialMenu& operator=(const tRadialMenu&) = delete;

    // Opens the menu: a new input filter level of the user's and "FadeIn"(); nothing when open.
    void fFadeIn();
    // Closes it: "FadeOut"() and the level given back; nothing when closed.
    void fFadeOut();
    bool fIsOpen() const noexcept { return mOpen; }
    // The input filter level the open menu holds, -1 while closed.
    Ekr::s32 fInputLevel() const noexcept { return mInputLevel; }
    // "HighlightByAngle"(angle, magnitude), the angle moved into [0, 2 pi); whether the script
    // highlighted something.
    bool fHighlightByAngle(Ekr::f32 angle, Ekr::f32 magnitude);
    // "HighlightByPosition"(position, value).
    bool fHighlightByPosition(const Ekr::Math::tVec2f& position, Ekr::f32 value);
    // "SelectActiveIcon"(): whether a choice was made.
    bool fSelectActiveIcon() { return fAsk("SelectActiveIcon"); }
    // "TryHotKeys"(): whether a hot key of the controller chose something.
    bool fTryHotKeys() { return fAsk("TryHotKeys"); }
    // A player's money changed: "OnCashChange"(money) when that player's user is the menu's.
    void fOnCashChange(const Ekr::tUser* user, Ekr::s32 money);

    // The script's function of that name with the arguments, its answer read as a truth value;
    // false when the script exports none. The call is kept either way.
    template <typename... tArgs>
    bool fAsk(const char* name, const tArgs&... args)
    {
        tCall call{name, {}};
        (call.mArguments.push_back(fHudArgumentText(args)), ...);
        mCalls.push_back(std::move(call));
        Ekr::tScriptFunction function;
        bool answer = false;
        if (mScript && Ekr::fFindScriptExport(mScript, Ekr::tStringPtr(name), function) &&
            function.fEvaluate(answer, args...))
        {
            return answer;
        }
        return false;
    }

    // Calls the script's function of that name with the arguments, when the script exports
    // one, and keeps the call either way.
    template <typename... tArgs>
    void fCall(const char* name, const tArgs&... args)
    {
        tCall call{name, {}};
        (call.mArguments.push_back(fHudArgumentText(args)), ...);
        mCalls.push_back(std::move(call));
        Ekr::tScriptFunction function;
        if (mScript && Ekr::fFindScriptExport(mScript, Ekr::tStringPtr(name), function))
        {
            function.fCall(args...);
        }
    }

    const std::vector<tCall>& fCalls() const noexcept { return mCalls; }
    // The calls as one text: "Name(a,b) Name2()".
    std::string fCallText() const;
    const Ekr::tResourcePtr& fScript() const noexcept { return mScript; }
    Ekr::tUser* fUser() const noexcept { return mUser; }
    tGameController* fController() const noexcept { return mController; }

private:
    Ekr::tResourcePtr mScript;
    Ekr::tUser* mUser;
    tGameController* mController;
    std::vector<tCall> mCalls;
    Ekr::s32 mInputLevel = -1;
    bool mOpen = false;
    Ekr::tCallbackListener<tPlayer*> mCashListener;
};
using tRadialMenuPtr = Ekr::tRefCounterPtr<tRadialMenu>;
} // namespace Gav::Gui
