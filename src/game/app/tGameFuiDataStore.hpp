#pragma once

// The game's data store for the Flash UI: what the movies ask of the game, its per-frame step,
// its root movie and the text-input callbacks. The movies and their items come with the UI;
// until then it has no root movie.

#include "game/app/menus/tEndGameMenu.hpp"
#include "game/app/menus/tInGameFlyInRoot.hpp"
#include "game/app/menus/tPauseMenu.hpp"
#include "game/app/session/tSystemMenu.hpp"
#include "game/uidata/tHeroTableRef.hpp"
#include "game/uidata/tWeeklyWarService.hpp"

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/script/tScriptObject.hpp"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tResourceDepot;
class tFuiPlayer;
} // namespace Ekr

namespace Gav
{
struct tGameMode;

class tGameFuiDataStore
{
public:
    static tGameFuiDataStore& fInstance();

    // A hero of the hero table under its key (the row name) with its own data file (its
    // turrets and their upgrades, waves, vehicles, ...), whose load the list queued.
    struct tHeroEntry
    {
        Ekr::tStringPtr mKey;
        tHeroTableRef mRef;
    };
    // One entry per hero-table row whose "HeroTable" names a file the depot has, in row order;
    // a later row of a key already listed takes its entry.
    const std::vector<tHeroEntry>& fHeroes() const noexcept { return mHeroData; }
    // The hero of that key; null when the list has none.
    const tHeroTableRef* fFindHero(const Ekr::tStringPtr& key) const noexcept;

    // Where each hero's "PhysicsTable" goes, under the hero's "Country".
    using tPhysicsTableSink =
        std::function<void(const Ekr::tStringPtr& country, const Ekr::tResourcePtr& table)>;
    // "DataTables/Heros.tab" loaded (waited for) and made the hero table, the hero list built
    // from it, then the UI classes registered. A file that cannot load leaves the hero table as
    // it was and the list is built from that.
    void fLoadHeroTable(Ekr::tResourceDepot& depot, const tPhysicsTableSink& physics);
    // The hero table reads another file (none: it reads nothing) and the list is built again.
    void fUseHeroTable(const Ekr::tResourcePtr& file, Ekr::tResourceDepot* depot,
                       const tPhysicsTableSink& physics);
    // After game data reloaded: false when the hero table's file did not change; otherwise the
    // list is built again and the answer is true.
    bool fOnHeroTableChanged(Ekr::tResourceDepot& depot, const tPhysicsTableSink& physics);
    // Builds the list from the hero table in force, each hero's own file and physics table
    // loaded (waited for) and the physics table handed on; null (or no table) empties it.
    void fBuildHeroData(Ekr::tResourceDepot* depot, const tPhysicsTableSink& physics);

    // The game's UI classes in their one fixed order; a class whose item is not built yet has
    // no registration. Registered once the hero table has loaded (again: nothing changes).
    struct tUIClassRow
    {
        const char* mName;
        void (*mRegister)();
    };
    static std::span<const tUIClassRow> fUIClassRows() noexcept;
    static void fRegisterUIClasses();

    // The frame: input to the front-end movie, then the end-game and pause menus' ticks.
    void fOnTick(Ekr::f32 seconds);
    // The script object of the root movie; null while there is none.
    Ekr::tScriptObject fRootMovieScript() const { return {}; }
    // "TextInputDialog.OnCancel" and "TextInputDialog.OnAccept": the movie ends its text-input
    // dialog, and the dialog's listeners hear 0 or 1.
    void fRegisterTextInputCallbacks();

    // The text-input dialog of the front-end movie, for a caller that needs a line of text when
    // the platform's own keyboard cannot be shown. Nothing happens (the listener is not joined)
    // while the movie is not loaded; otherwise the movie shows the dialog and the listener joins
    // the one-shot result list, once however often it is given.
    using tTextInputListener = Ekr::tCallbackListener<Ekr::s32>;
    void fShowTextInputDialog(tTextInputListener& listener, std::u16string_view description,
                              std::u16string_view initialText);
    void fSetTextInputDialogText(std::u16string_view text);
    // The dialog's result list: fired once with 1 (accepted) or 0 (cancelled), it lets every
    // listener go before it calls them.
    static Ekr::tCallbackEvent<Ekr::s32>& fTextInputDialogResult();
    // The front end after a level loaded: on plays "gui/flash/frontend.swf" under the HUD root
    // with every local player's input (its "fCreate" called once however often it is turned
    // on); off unloads it and lets the players go.
    static constexpr const char* cFrontEndMoviePath = "gui/flash/frontend.swf";
    void fSetFrontEndActive(bool on);
    bool fFrontEndActive() const noexcept { return mFrontEndActive; }
    // Whether the front end's relay passes the players' input to its movie.
    bool fFrontEndRelayActive() const noexcept { return mFrontEnd && mFrontEnd->fActive(); }
    // The front-end movie's player; null while it plays none.
    Ekr::tFuiPlayer* fFrontEndMovie() const noexcept;
    // The players' set changed: the front end's relay lists the local players again, active
    // only when it was, and its movie hears "UpdateLocalUserData".
    void fOnPlayersChanged();
    // The application's players go: the relays of the front end and of every menu let them go
    // (the front end and the system menu outlive a game, and a relay holds its players).
    void fReleasePlayers();

    // The medal textures the application preloads: each of the eight patterns in bronze, silver
    // and gold, pattern by pattern (24 paths).
    static void fAddMedalTexturePreloads(const std::function<void(const Ekr::tFilePathPtr&)>& add);
    // The in-level menus: the first level makes the system menu, which stays; a level that is
    // not the front end gets its end-game, pause and fly-in menus (the pause menu's movie
    // loaded, hidden) as it starts, every local player bound to them, and drops them as it is
    // unloaded, when the system menu is only hidden.
    void fCreateInGameMenus(const tGameMode& mode);
    void fReleaseInGameMenus();
    // The system menu, when there is one, binds the current players again.
    void fPrepareSystemMenu();
    // Whether the in-game HUD is in play: from the level's start until its match ends.
    bool fInGameHudActive() const noexcept { return mInGameHudActive; }
    void fSetInGameHudActive(bool active) noexcept { mInGameHudActive = active; }
    tEndGameMenu* fEndGameMenu() const noexcept { return mEndGameMenu.fGetRawPtr(); }
    tPauseMenu* fPauseMenu() const noexcept { return mPauseMenu.fGetRawPtr(); }
    tInGameFlyInRoot* fFlyInRoot() const noexcept { return mFlyInRoot.fGetRawPtr(); }
    // Hides the pause menu; nothing without one.
    void fClosePauseMenu();
    // The system menu and its dialogs; null before the first level.
    tSystemMenu* fSystemMenu() noexcept { return mSystemMenu.fGetRawPtr(); }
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
    // The front-end movie's answer to its "fCreate", when it keeps one.
    void fLogFrontEndAnswer() const;
    // While the pause or the results screen shows, the HUD's layers are hidden: only the
    // screen's dim stage lies over the level and its HUD movie.
    void fHideHudLayersUnderMenus();

    // The in-game menus, those that exist (null for the rest).
    std::array<tBaseInGameMenu*, 4> fMenus() const noexcept;

    // The front end's canvas and relay, made when it is first turned on.
    std::unique_ptr<tBaseInGameMenu> mFrontEnd;
    bool mFrontEndActive = false;
    std::vector<std::string> mCallbackNames;
    std::vector<tHeroEntry> mHeroData;
    tEndGameMenuPtr mEndGameMenu;
    tPauseMenuPtr mPauseMenu;
    tInGameFlyInRootPtr mFlyInRoot;
    tSystemMenuPtr mSystemMenu;
    bool mInGameHudActive = false;
};

// Splits the text at its commas and appends the pieces, trimmed of white space at both ends, in
// order; a piece that is empty once trimmed is left out. The list is not emptied first.
void fSplitCommaList(const Ekr::tStringPtr& text, Ekr::tGrowableArray<Ekr::tStringPtr>& pieces);
} // namespace Gav
