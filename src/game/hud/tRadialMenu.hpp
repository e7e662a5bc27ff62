#pragma once

// A radial menu: the ring of choices a player opens over a unit. A menu script fills it: as it
// is set up, the menu's owner calls the script's functions by name ("DefaultSetup", the unit's
// own entries, "FinalizeIconSetup"), each with its arguments; a function the script does not
// export is skipped. The menu keeps the calls it made, in order, with their arguments as text,
// for the HUD that shows it. Drawing the ring and steering through it belong to the HUD.
// Main thread only.

#include "game/hud/base/HudCallText.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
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
}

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
    tRadialMenu(const Ekr::tResourcePtr& script, Ekr::tUser* user, tGameController* controller)
        : mScript(script), mUser(user), mController(controller)
    {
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
};
using tRadialMenuPtr = Ekr::tRefCounterPtr<tRadialMenu>;
} // namespace Gav::Gui
