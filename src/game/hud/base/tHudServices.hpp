#pragma once

// What the HUD's world-space elements ask of the application: the scripts of its UI script
// table, its HUD layers, the local users on a team, the game mode, the screen and the players'
// money. The application installs its answers; without them there are no scripts, layers, users
// or screen, and the game is single-player.

#include "game/services/tService.hpp"

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/user/tUser.hpp"

#include <vector>

namespace Ekr::Gui
{
class tCanvasFrame;
}

namespace Ekr::Gfx
{
class tScreen;
}

namespace Gav
{
class tPlayer;
}

namespace Gav::Gui
{
class tHudServices : public tService<tHudServices>
{
public:
    using tUserList = std::vector<Ekr::tRefCounterPtr<Ekr::tUser>>;
    using tMoneyListener = Ekr::tCallbackListener<tPlayer*>;
    // The HUD layer of the game world's canvases.
    static constexpr const char* cInGameLayer = "ingameui";

    virtual ~tHudServices() = default;

    // The script of an entry of the UI script table; null for an empty entry.
    virtual Ekr::tResourcePtr fHudScript(Ekr::u32 /*entry*/) const { return {}; }
    // The script file of that source path, in its compiled form, from the resource depot.
    virtual Ekr::tResourcePtr fScriptFile(const Ekr::tFilePathPtr& /*path*/) const { return {}; }
    // A unit's purchase text for a country's table at a cost; empty for a unit not in it.
    virtual Ekr::tLocalizedString fUnitPurchaseText(const Ekr::tStringPtr& /*unitId*/, const Ekr::tStringPtr& /*country*/,
                                                    Ekr::s32 /*cost*/) const
    {
        return {};
    }
    // The frame of the HUD layer of that name, made on first use; null without a HUD.
    virtual Ekr::Gui::tCanvasFrame* fHudLayer(const char* /*name*/) const { return nullptr; }
    // The users of the local players on the team, in the players' order.
    virtual tUserList fLocalUsersOfTeam(Ekr::s32 /*team*/) const { return {}; }
    // The users of the local players whose viewports are not virtual, in the players' order:
    // those who see the world's indicators.
    virtual tUserList fViewingUsers() const { return {}; }
    virtual bool fIsSinglePlayer() const { return true; }
    // The application's screen; null without one.
    virtual Ekr::Gfx::tScreen* fAppScreen() const { return nullptr; }
    // Connects the listener to the money changes of the user's player; nothing without one.
    virtual void fListenToMoney(const Ekr::tUser* /*user*/, tMoneyListener& /*listener*/) const {}
    // The money of a player a money listener heard.
    virtual Ekr::s32 fMoneyOf(const tPlayer* /*player*/) const { return 0; }
};
} // namespace Gav::Gui
