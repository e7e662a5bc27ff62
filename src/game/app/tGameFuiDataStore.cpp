/*
 * Joins the game to its Flash movies: it holds the hero list built from the hero table, owns the
 * front-end movie and the in-level menus, and registers what movies may call by name. Hero data
 * flows from the table through fBuildHeroData into one list, which fFindHero searches. That list
 * stores row numbers, so each change of table here is followed by a full rebuild. A level is
 * bracketed by fCreateInGameMenus and fReleaseInGameMenus, and in between fOnTick drives the
 * menus. Whether the HUD layers are hidden is worked out afresh from the menus' state rather than
 * stored.
 */
#include "game/app/tGameFuiDataStore.hpp"

#include "game/app/content/tGameAppContent.hpp"
#include "game/level/data/tGameMode.hpp"
#include "game/player/tNewsFeed.hpp"
#include "game/uidata/tCampaignUIData.hpp"
#include "game/uidata/tPlayerUIData.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tHeroUIItem.hpp"
#include "game/uidata/tLaunchedWaveForUI.hpp"
#include "game/uidata/tLevelUIData.hpp"
#include "game/uidata/tMessageContext.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace Gav
{
// Made on the first call and never deleted, so the reference stays valid until the process ends
// and no destructor runs at exit.
tGameFuiDataStore& tGameFuiDataStore::fInstance()
{
    static auto* store = new tGameFuiDataStore;
    return *store;
}

void tGameFuiDataStore::fLoadHeroTable(Ekr::tResourceDepot& depot, const tPhysicsTableSink& physics)
{
    const Ekr::tResourcePtr file = depot.fQueryLoadBlock(
        tGameAppContent::fCompiledResourceId(Ekr::Rtti::FixedId::tDataTableFile,
                                             Ekr::tFilePathPtr("datatables\\heros.tab")),
        this);
    // The list is built and the UI classes are registered whether or not this test passes; only
    // replacing the global table depends on the file.
    if (file && file->fIsLoaded())
    {
        tHeroTable::fLoadGlobal(file, 0);
    }
    fBuildHeroData(&depot, physics);
    fRegisterUIClasses();
}

// Unlike fLoadHeroTable this registers no UI classes. The table is switched before the list is
// built because the build reads the global table. With a null depot the table still changes, but
// the list ends up empty.
void tGameFuiDataStore::fUseHeroTable(const Ekr::tResourcePtr& file, Ekr::tResourceDepot* depot,
                                      const tPhysicsTableSink& physics)
{
    if (file)
    {
        tHeroTable::fLoadGlobal(file, 0);
    }
    else
    {
        tHeroTable::fReleaseGlobal();
    }
    fBuildHeroData(depot, physics);
}

bool tGameFuiDataStore::fOnHeroTableChanged(Ekr::tResourceDepot& depot, const tPhysicsTableSink& physics)
{
    // fRefresh both answers whether the file changed and brings the table up to date, so it has to
    // run before the rebuild: the row numbers in the old entries belong to the old contents.
    if (!tHeroTable::fInstance().fRefresh())
    {
        return false;
    }
    fBuildHeroData(&depot, physics);
    return true;
}

void tGameFuiDataStore::fBuildHeroData(Ekr::tResourceDepot* depot, const tPhysicsTableSink& physics)
{
    // Emptying the list ends the life of every tHeroTableRef that fFindHero has handed out, so
    // callers must look their hero up again after a build.
    mHeroData.clear();
    if (depot == nullptr)
    {
        return;
    }
    // A file of the depot, waited for; empty for an empty path or a file the depot lacks.
    const auto fLoad = [this, depot](const Ekr::tFilePathPtr& path)
    {
        // An empty path gives a null pointer without asking the depot. Otherwise the depot is
        // queried by the id made from the path, and the lambda returns only after waiting for a
        // file that was not loaded yet.
        Ekr::tResourcePtr file =
            path.fEmpty() ? Ekr::tResourcePtr() : depot->fQuery(Ekr::fResourceIdFromPath(path));
        if (file && !file->fIsLoaded())
        {
            // A load already under way is not started a second time; the wait below covers both
            // cases.
            if (!file->fIsLoading())
            {
                file->fLoadDefault(this);
            }
            file->fBlockUntilLoaded();
        }
        return file;
    };
    // Hero configurations find their heroes' data files in this list.
    tHeroConfigInfo::fSetHeroFinder([](const Ekr::tStringPtr& key) { return fInstance().fFindHero(key); });
    tHeroTable& heroes = tHeroTable::fInstance();
    for (Ekr::u32 row = 0; row < heroes.fRowCount(); ++row)
    {
        const auto index = static_cast<Ekr::s32>(row);
        Ekr::tResourcePtr file = fLoad(heroes.fHeroTablePath(index));
        // The physics table is handled before the test of the hero's own file, so a row without a
        // hero file still delivers its physics table. Rows that share a key each deliver theirs
        // too. An empty sink skips only the hand-over: the table is still loaded.
        if (const Ekr::tResourcePtr table = fLoad(heroes.fPathCell(tHeroTable::cPhysicsTable, index));
            table && physics)
        {
            physics(heroes.fCountry(index), table);
        }
        // The row gets no entry, so positions in the list can differ from row numbers; the row
        // number is kept in the entry's reference.
        if (!file)
        {
            continue;
        }
        tHeroEntry entry{heroes.fRowName(row), tHeroTableRef(std::move(file), index)};
        // Keeps keys unique. Rows with keys A, B, A give two entries: A stays in first place but
        // now refers to row 2, and B refers to row 1.
        const auto listed =
            std::find_if(mHeroData.begin(), mHeroData.end(),
                         [&entry](const tHeroEntry& hero) { return hero.mKey == entry.mKey; });
        if (listed != mHeroData.end())
        {
            *listed = std::move(entry);
        }
        else
        {
            mHeroData.push_back(std::move(entry));
        }
    }
}

// A linear search that returns a pointer into the list itself. It is valid only until the next
// fBuildHeroData, so it should be used at once and not stored.
const tHeroTableRef* tGameFuiDataStore::fFindHero(const Ekr::tStringPtr& key) const noexcept
{
    const auto found = std::find_if(mHeroData.begin(), mHeroData.end(),
                                    [&key](const tHeroEntry& hero) { return hero.mKey == key; });
    return found != mHeroData.end() ? &found->mRef : nullptr;
}

std::span<const tGameFuiDataStore::tUIClassRow> tGameFuiDataStore::fUIClassRows() noexcept
{
    // Static storage keeps the returned span valid for good. A null second member marks a name
    // with no registration function, which fRegisterUIClasses passes over.
    static constexpr tUIClassRow cRows[] = {
        {"tSocialFeed::tWallPostUIData", nullptr},
        {"tNewsFeed::tNewsInfo", &tNewsFeed::fExportFuiInterface},
        {"t3DUIItem", &t3DUIItem::fExportFuiInterface},
        {"tHeroUISubItem", &tHeroUISubItem::fExportFuiInterface},
        {"tHeroEquipUIItem", &tHeroEquipUIItem::fExportFuiInterface},
        {"tHeroPerksUIItem", &tHeroPerksUIItem::fExportFuiInterface},
        {"tHeroWavesUIItem", &tHeroWavesUIItem::fExportFuiInterface},
        {"tBlindBoxUIItem", &tBlindBoxUIItem::fExportFuiInterface},
        {"tHeroStoreUIItem", &tHeroStoreUIItem::fExportFuiInterface},
        {"tDecorationUIData", &tDecorationUIData::fExportFuiInterface},
        {"tLevelUIData", &tLevelUIData::fExportFuiInterface},
        {"tCampaignUIData", &tCampaignUIData::fExportFuiInterface},
        {"tTurretUIItem", &tTurretUIItem::fExportFuiInterface},
        {"tTurretUpgradesUIItem", &tTurretUpgradesUIItem::fExportFuiInterface},
        {"tVehicleUpgradesUIItem", &tVehicleUpgradesUIItem::fExportFuiInterface},
        {"tVehicleUIItem", &tVehicleUIItem::fExportFuiInterface},
        {"tHeroConfigInfo", &tHeroConfigInfo::fExportFuiInterface},
        {"tHeroUIItem", &tHeroUIItem::fExportFuiInterface},
        {"tPlayerUIData", &tPlayerUIData::fExportFuiInterface},
        {"tMessage", nullptr},
        {"tMessageContext", &tMessageContext::fExportFuiInterface},
        {"GameFuiStoreProviders::tLaunchedWaveForUI",
         &GameFuiStoreProviders::tLaunchedWaveForUI::fExportFuiInterface},
    };
    return cRows;
}

void tGameFuiDataStore::fRegisterUIClasses()
{
    for (const tUIClassRow& row : fUIClassRows())
    {
        if (row.mRegister != nullptr)
        {
            row.mRegister();
        }
    }
}

Ekr::tFuiPlayer* tGameFuiDataStore::fFrontEndMovie() const noexcept
{
    // Null in two cases: the front end was never turned on, or its menu object exists but holds no
    // movie.
    return mFrontEnd ? mFrontEnd->fMovie() : nullptr;
}

void tGameFuiDataStore::fSetFrontEndActive(bool on)
{
    // Asking for the present state does nothing. As the flag starts false, turning off gets past
    // this test only after an earlier turning on, which is why the off branch can use mFrontEnd
    // without a null test.
    if (on == mFrontEndActive)
    {
        return;
    }
    mFrontEndActive = on;
    tMenuServices& services = tMenuServices::fGet();
    if (on)
    {
        // The object is made once and kept when the front end is turned off, so later activations
        // reuse it with a new movie.
        if (!mFrontEnd)
        {
            mFrontEnd = std::make_unique<tBaseInGameMenu>(0);
        }
        // The movie is created first, then the players are bound, then input is activated. The log
        // comes after that because it reads values the movie set while it was being created.
        mFrontEnd->fCreate(Ekr::tFilePathPtr(cFrontEndMoviePath), services.fHudRoot());
        services.fForEachLocalPlayer([this](Ekr::tThreadSafeRefCounter& player, tGameController& controller)
                                     { mFrontEnd->fSetPlayerAndViewport(player, controller, nullptr); });
        mFrontEnd->fSetActive(true);
        fLogFrontEndAnswer();
        fPrepareSystemMenu();
        return;
    }
    // Undoes the activation but keeps the menu object itself, so mFrontEnd being set does not mean
    // that a movie is playing.
    mFrontEnd->fReleaseMovie();
    mFrontEnd->fClearPlayers();
    mFrontEnd->fDetachCanvas();
}

// Only reads values from the movie and writes one log line. If the movie, its root, the "frontEnd"
// object or either of the two main values is missing, nothing is logged.
void tGameFuiDataStore::fLogFrontEndAnswer() const
{
    // The sample tree's movie keeps what its "fCreate" found; another movie tells nothing.
    const Ekr::tFuiPlayer* const movie = fFrontEndMovie();
    const Platform::Flash::tValuePath* const root =
        movie != nullptr ? Platform::Flash::fPlayerRootPath(movie->fHandle()) : nullptr;
    Platform::Flash::tValuePath answers;
    double found = 0.0;
    double frontEnd = -1.0;
    if (root != nullptr && Platform::Flash::fValuePathMakeNameRef(answers, root, "frontEnd") &&
        Platform::Flash::fValueGetF64(answers, "storeFound", found) &&
        Platform::Flash::fValueGetF64(answers, "isFrontEnd", frontEnd))
    {
        // What its options and credits screens and its heroes' carousel were answered, where the
        // movie keeps them.
        std::string screens;
        double values[7] = {};
        // The order matters: values[i] belongs to names[i], and the text below picks the values by
        // number, so a new name must keep both arrays, the loop bound and those numbers in step.
        const char* const names[7] = {"settingCount", "shadowOption", "grassOption",  "creditValues",
                                      "creditRows",   "carouselState", "carouselIndex"};
        bool all = true;
        for (int i = 0; i < 7; ++i)
        {
            // After the first value that cannot be read, the rest are not asked for, and the whole
            // screens part is left out rather than printed with zeros.
            all = all && Platform::Flash::fValueGetF64(answers, names[i], values[i]);
        }
        if (all)
        {
            const auto fInt = [&values](int i) { return std::to_string(static_cast<int>(values[i])); };
            screens = "; options: " + fInt(0) + " settings, shadow quality " + fInt(1) + ", grass distance " +
                      fInt(2) + "; credits: " + fInt(3) + " values, " + fInt(4) + " lines; 3D state " + fInt(5) +
                      " at item " + fInt(6);
        }
        // With storeFound 1, isFrontEnd 1 and no screen values, this gives "Front end
        // gui/flash/frontend.swf: gameFuiDataStore found, IsFrontEnd 1".
        Ekr::fLogRaw(0, "Front end %s: gameFuiDataStore %s, IsFrontEnd %d%s\n", cFrontEndMoviePath,
                     found != 0.0 ? "found" : "not found", static_cast<int>(frontEnd), screens.c_str());
    }
}

std::array<tBaseInGameMenu*, 4> tGameFuiDataStore::fMenus() const noexcept
{
    // Plain pointers that own nothing, taken afresh at each call because menus come and go with
    // levels. The front end is not among them, so callers deal with it separately.
    return {mEndGameMenu.fGetRawPtr(), mPauseMenu.fGetRawPtr(), mSystemMenu.fGetRawPtr(),
            mFlyInRoot.fGetRawPtr()};
}

void tGameFuiDataStore::fReleasePlayers()
{
    if (mFrontEnd)
    {
        mFrontEnd->fClearPlayers();
    }
    for (tBaseInGameMenu* menu : fMenus())
    {
        if (menu != nullptr)
        {
            menu->fClearPlayers();
        }
    }
}

void tGameFuiDataStore::fOnPlayersChanged()
{
    // Read before the relays are emptied, so it holds the state from before the change and can be
    // restored once the players are bound again.
    const bool wasActive = mFrontEnd && mFrontEnd->fActive();
    // Starting from empty relays means that a player who has left is not kept: only those the loop
    // below visits are bound again.
    fReleasePlayers();
    tMenuServices::fGet().fForEachLocalPlayer(
        [&](Ekr::tThreadSafeRefCounter& player, tGameController& controller)
        {
            if (mFrontEnd)
            {
                mFrontEnd->fSetPlayerAndViewport(player, controller, nullptr);
            }
            for (tBaseInGameMenu* menu : fMenus())
            {
                if (menu != nullptr)
                {
                    menu->fSetPlayerAndViewport(player, controller, nullptr);
                }
            }
        });
    if (wasActive)
    {
        mFrontEnd->fSetActive(true);
    }
    fPrepareSystemMenu();
    // The front end's root hears of its local users ("UpdateLocalUserData"): the sample movie
    // says who has joined and lights the button a press would now press.
    if (Ekr::tFuiPlayer* const movie = fFrontEndMovie())
    {
        // The call is made by name and without arguments, after the relays have been filled, so a
        // movie that asks about its players in response meets the new set.
        Ekr::tFuiFunction call;
        call.fCreate("UpdateLocalUserData", movie);
        call.fExecute(nullptr, 0);
    }
}

void tGameFuiDataStore::fPrepareSystemMenu()
{
    if (mSystemMenu)
    {
        mSystemMenu->fPrepare();
    }
}

void tGameFuiDataStore::fCreateInGameMenus(const tGameMode& mode)
{
    // An existing system menu is used again, while its movie is asked to load at every level
    // start. In front-end mode it is the only menu handled here, and the binding of players below
    // is skipped.
    if (!mSystemMenu)
    {
        mSystemMenu = new tSystemMenu();
    }
    mSystemMenu->fLoadMovie();
    if (!mode.fIsFrontEnd())
    {
        if (!mEndGameMenu)
        {
            mEndGameMenu = new tEndGameMenu();
        }
        mEndGameMenu->fLoadMovie();
        if (!mPauseMenu)
        {
            mPauseMenu = new tPauseMenu();
        }
        mPauseMenu->fLoadMovie();
        if (!mFlyInRoot)
        {
            mFlyInRoot = new tInGameFlyInRoot();
        }
        mFlyInRoot->fLoad();
        // Every menu takes every local player's input.
        tMenuServices::fGet().fForEachLocalPlayer(
            [this](Ekr::tThreadSafeRefCounter& player, tGameController& controller)
            {
                // All four menus exist at this point, so no null test is needed, unlike in loops
                // over fMenus. The casts give the list one common element type.
                for (tBaseInGameMenu* menu : {static_cast<tBaseInGameMenu*>(mEndGameMenu.fGetRawPtr()),
                                              static_cast<tBaseInGameMenu*>(mPauseMenu.fGetRawPtr()),
                                              static_cast<tBaseInGameMenu*>(mSystemMenu.fGetRawPtr()),
                                              static_cast<tBaseInGameMenu*>(mFlyInRoot.fGetRawPtr())})
                {
                    menu->fSetPlayerAndViewport(player, controller, nullptr);
                }
            });
    }
    // A level's in-game HUD is active from its start until its match ends.
    mInGameHudActive = !mode.fIsFrontEnd();
}

// Each level menu lets its movie go before its reference is dropped. The function may run with no
// menus made, since each one is tested first.
void tGameFuiDataStore::fReleaseInGameMenus()
{
    if (mEndGameMenu)
    {
        mEndGameMenu->fReleaseMovie();
        mEndGameMenu.fRelease();
    }
    if (mPauseMenu)
    {
        mPauseMenu->fReleaseMovie();
        mPauseMenu.fRelease();
    }
    if (mFlyInRoot)
    {
        mFlyInRoot->fReleaseMovie();
        mFlyInRoot.fRelease();
    }
    if (mSystemMenu)
    {
        mSystemMenu->fHide();
    }
    mInGameHudActive = false;
    // With the pause and end-game menus gone the result is false, so HUD layers hidden by a
    // results screen do not stay hidden after the level.
    fHideHudLayersUnderMenus();
}

void tGameFuiDataStore::fHideHudLayersUnderMenus()
{
    // A missing menu counts as not shown. With the pause menu closed and fShows returning 2, for
    // example, the layers are hidden; once it returns 0 they are shown again.
    const bool shown = (mPauseMenu && mPauseMenu->fShown()) || (mEndGameMenu && mEndGameMenu->fShows() != 0);
    tMenuServices::fGet().fSetHudLayersHidden(shown);
}

// Does not update the HUD layers itself. When a movie calls it through "closePauseMenu", the
// layers follow at the end of the next fOnTick.
void tGameFuiDataStore::fClosePauseMenu()
{
    if (mPauseMenu)
    {
        mPauseMenu->fSetShown(false);
    }
}

void tGameFuiDataStore::fOnTick(Ekr::f32 seconds)
{
    // An unsigned 32-bit count that wraps to 0 after 4294967295, so compare ticks by their
    // difference.
    ++mTicks;
    if (mFrontEnd && mFrontEndActive)
    {
        mFrontEnd->fRelayInput();
    }
    // The fly-in stops while the scene graph is paused. The menus below are ticked regardless, so
    // they keep working during a pause.
    if (mFlyInRoot && !tMenuServices::fGet().fSceneGraphPaused())
    {
        mFlyInRoot->fTick();
    }
    if (mEndGameMenu)
    {
        mEndGameMenu->fTick(seconds);
    }
    if (mPauseMenu)
    {
        mPauseMenu->fTick(seconds);
    }
    if (mSystemMenu)
    {
        mSystemMenu->fTick(seconds);
    }
    // Comes after the menu ticks, so a menu that opens or closes during its tick affects the HUD
    // in the same frame.
    fHideHudLayersUnderMenus();
}

void tGameFuiDataStore::fShowEndGameMenu()
{
    // The pause menu is closed first, so it does not remain shown alongside the results. The HUD
    // layers are worked out last, from the state of both menus.
    fClosePauseMenu();
    if (mEndGameMenu)
    {
        mEndGameMenu->fPopulateAndShow();
    }
    fHideHudLayersUnderMenus();
}

Ekr::tCallbackEvent<Ekr::s32>& tGameFuiDataStore::fTextInputDialogResult()
{
    // One list shared by every dialog and reached without a store instance, which lets the movie
    // callbacks fire it without capturing anything.
    static auto* result = new Ekr::tCallbackEvent<Ekr::s32>(1);
    return *result;
}

void tGameFuiDataStore::fRegisterTextInputCallbacks()
{
    // The position of each name equals the result it fires: index 0 is cancel and fires 0, index 1
    // is accept and fires 1.
    mCallbackNames = {"TextInputDialog.OnCancel", "TextInputDialog.OnAccept"};
    Ekr::tFuiNativeFunctions& functions = Ekr::tFuiNativeFunctions::fInstance();
    functions.fInsert(mCallbackNames[0], [] { fTextInputDialogResult().fFire(0); });
    functions.fInsert(mCallbackNames[1], [] { fTextInputDialogResult().fFire(1); });
}

void tGameFuiDataStore::fShowTextInputDialog(tTextInputListener& listener, std::u16string_view description,
                                             std::u16string_view initialText)
{
    Ekr::tFuiPlayer* const movie = fFrontEndMovie();
    // Returning here also skips joining the result list, so the listener does not wait for an
    // answer to a dialog that was not shown.
    if (movie == nullptr || !movie->fIsLoaded())
    {
        return;
    }
    Ekr::tFuiFunction show;
    show.fCreate("ShowTextInputDialog", movie);
    // Arguments go by position: the description first, then the initial text. The count passed to
    // fExecute must match this array.
    const Platform::Flash::tArgument arguments[] = {Ekr::tFuiFunction::fWide(description),
                                                    Ekr::tFuiFunction::fWide(initialText)};
    show.fExecute(arguments, 2);
    // Joined after the movie call, so the listener hears results fired from here on.
    fTextInputDialogResult().fConnect(&listener);
}

void tGameFuiDataStore::fSetTextInputDialogText(std::u16string_view text)
{
    // Needs a loaded movie, as showing the dialog does; otherwise the text is dropped and not kept
    // for later.
    Ekr::tFuiPlayer* const movie = fFrontEndMovie();
    if (movie == nullptr || !movie->fIsLoaded())
    {
        return;
    }
    Ekr::tFuiFunction set;
    set.fCreate("SetTextInputDialogText", movie);
    const Platform::Flash::tArgument argument = Ekr::tFuiFunction::fWide(text);
    set.fExecute(&argument, 1);
}

void tGameFuiDataStore::fAddMedalTexturePreloads(const std::function<void(const Ekr::tFilePathPtr&)>& add)
{
    static constexpr const char* cPatterns[] = {
        "gui/textures/endgamescreens/medals/overall_{medal}_xxl_g.png",
        "gui/textures/endgamescreens/medals/defensive_{medal}_xl_g.png",
        "gui/textures/endgamescreens/medals/aggression_{medal}_xl_g.png",
        "gui/textures/endgamescreens/medals/profit_{medal}_xl_g.png",
        "gui/textures/endgamescreens/medals/overall_{medal}_xl_g.png",
        "gui/textures/endgamescreens/medals/defensive_{medal}_lg_g.png",
        "gui/textures/endgamescreens/medals/aggression_{medal}_lg_g.png",
        "gui/textures/endgamescreens/medals/profit_{medal}_lg_g.png",
    };
    static constexpr const char* cMedals[] = {"bronze", "silver", "gold"};
    static constexpr std::string_view cToken = "{medal}";
    for (const char* pattern : cPatterns)
    {
        for (const char* medal : cMedals)
        {
            std::string path = pattern;
            // Replaces every token in the pattern. In the first pattern the token starts at 43;
            // its 7 characters become the 6 of "bronze", the search resumes at 49 and finds no
            // more, giving "overall_bronze_xxl_g.png" as the file name.
            for (std::size_t at = path.find(cToken); at != std::string::npos; at = path.find(cToken, at))
            {
                path.replace(at, cToken.size(), medal);
                // Steps over the inserted name, so the search goes on behind it and replaced text
                // is not scanned again.
                at += std::char_traits<char>::length(medal);
            }
            add(Ekr::tFilePathPtr(path));
        }
    }
}

void fSplitCommaList(const Ekr::tStringPtr& text, Ekr::tGrowableArray<Ekr::tStringPtr>& pieces)
{
    if (text.fEmpty())
    {
        return;
    }
    Ekr::tStringArray split;
    Ekr::StringUtil::fSplit(split, text.fCStr(), ",", true, true);
    for (Ekr::u32 i = 0; i < split.fCount(); ++i)
    {
        // Drops what is left of neighbouring commas or a blank piece: "a, ,b" appended to a list
        // holding x gives x, a, b.
        if (!split[i].empty())
        {
            pieces.fPushBack(Ekr::tStringPtr(split[i]));
        }
    }
}

void tGameFuiDataStore::fExportFuiInterface()
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"endGameMenu", Ekr::tDataStoreFunction::tObjectFunction(
                                          [](void* instance, Ekr::tFuiFunctionArgs&)
                                          {
                                              Ekr::tDataStoreObject menu;
                                              // The void pointer is the one given to fAddInstance
                                              // below, so that call must pass a tGameFuiDataStore
                                              // pointer for this cast to hold.
                                              menu.mInstance =
                                                  static_cast<tGameFuiDataStore*>(instance)->fEndGameMenu();
                                              // Without an end-game menu the movie gets an object
                                              // with a null instance and no class set. The class
                                              // is looked up at each call, so it need not be
                                              // registered when this export runs.
                                              if (menu.mInstance != nullptr)
                                              {
                                                  menu.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(
                                                      cEndGameMenuDataStoreName);
                                              }
                                              return menu;
                                          })})
        .fAddFunction({"closePauseMenu", Ekr::tDataStoreFunction::tVoidFunction(
                                             [](void* instance, Ekr::tFuiFunctionArgs&) {
                                                 static_cast<tGameFuiDataStore*>(instance)->fClosePauseMenu();
                                             })});
    // Exported again, the first entry stays: a handle a movie holds of the store keeps working.
    store.fAddInstance("gameFuiDataStore", cDataStoreName, this);
}
} // namespace Gav
