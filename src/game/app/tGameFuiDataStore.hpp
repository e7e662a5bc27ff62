#pragma once

// The game's data store for the Flash UI: what the movies ask of the game, its per-frame step,
// its root movie and the text-input callbacks. The movies and their items come with the UI;
// until then it has no root movie.

#include "game/app/menus/tEndGameMenu.hpp"
#include "game/app/session/tSystemMenu.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tResourceDepot;
}

namespace Gav
{
struct tGameMode;

class tGameFuiDataStore
{
public:
    static tGameFuiDataStore& fInstance();

    // A hero of the hero table with its own data file (its turrets and their upgrades, waves,
    // vehicles, ...), whose load the list queued.
    struct tHeroEntry
    {
        Ekr::s32 mRow = -1;
        Ekr::tResourcePtr mFile;
    };
    // One entry per hero-table row whose "HeroTable" names a file the depot has, in row order.
    const std::vector<tHeroEntry>& fHeroes() const noexcept { return mHeroes; }
    // Builds the list from the hero table in force; null (or no table) empties it.
    void fBuildHeroList(Ekr::tResourceDepot* depot);

    void fOnTick(Ekr::f32) noexcept { ++mTicks; }
    // The script object of the root movie; null while there is none.
    Ekr::tScriptObject fRootMovieScript() const { return {}; }
    void fRegisterTextInputCallbacks();
    // The in-level menus: a level that is not the front end gets its end-game menu as it
    // starts, and drops it as it is unloaded. No pause menu exists yet, so there is nothing to
    // close.
    void fCreateInGameMenus(const tGameMode& mode);
    void fReleaseInGameMenus() noexcept
    {
        mEndGameMenu.fRelease();
        mInGameHudActive = false;
    }
    // Whether the in-game HUD is in play: from the level's start until its match ends.
    bool fInGameHudActive() const noexcept { return mInGameHudActive; }
    void fSetInGameHudActive(bool active) noexcept { mInGameHudActive = active; }
    tEndGameMenu* fEndGameMenu() const noexcept { return mEndGameMenu.fGetRawPtr(); }
    void fClosePauseMenu() noexcept {}
    // The system menu's dialogs.
    tSystemMenu* fSystemMenu() noexcept { return &mSystemMenu; }
    // The level's match-end countdown ran out: the pause menu closes and the end-game menu,
    // when there is one, fills itself and shows.
    void fShowEndGameMenu();
    // The UI class of the store ("endGameMenu", "closePauseMenu") and its instance
    // "gameFuiDataStore".
    static constexpr const char* cDataStoreName = "class Gav::tGameFuiDataStore";
    static constexpr const char* cEndGameMenuDataStoreName = tEndGameMenu::cDataStoreName;
    void fExportFuiInterface();
    const std::vector<std::string>& fCallbackNames() const noexcept { return mCallbackNames; }

    Ekr::u32 mTicks = 0;

private:
    std::vector<std::string> mCallbackNames;
    std::vector<tHeroEntry> mHeroes;
    tEndGameMenuPtr mEndGameMenu;
    tSystemMenu mSystemMenu;
    bool mInGameHudActive = false;
};

// The weekly war's service: its tables, its front-end tick, and the UI's instance
// "WeeklyWarService" with the names of the movie functions to call when its menu data changes.
// The week's menu data is not built yet: the UI finds none, so choosing or loading a mission
// does nothing.
class tWeeklyWarService
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tWeeklyWarService";
    static constexpr const char* cInstanceName = "WeeklyWarService";

    static tWeeklyWarService& fInstance();
    void fTickFrontEnd() noexcept { ++mFrontEndTicks; }
    // "fAddRefreshCallback" lists a name once; "fRemoveRefreshCallback" puts the last name in
    // the removed one's place.
    void fAddRefreshCallback(const std::string& name);
    void fRemoveRefreshCallback(const std::string& name);
    const std::vector<std::string>& fRefreshCallbacks() const noexcept { return mRefreshCallbacks; }
    // The UI class ("fWeeklyWarMenuData", "fLoadToMission", "fAddRefreshCallback",
    // "fRemoveRefreshCallback", "fSelectMission") and the instance.
    void fExportFuiInterface();

    Ekr::u32 mFrontEndTicks = 0;

private:
    std::vector<std::string> mRefreshCallbacks;
};
} // namespace Gav
