#pragma once

// The game's data store for the Flash UI: what the movies ask of the game, its per-frame step,
// its root movie and the text-input callbacks. The movies and their items come with the UI;
// until then it has no root movie.

#include "engine/base/core/Types.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tGameFuiDataStore
{
public:
    static tGameFuiDataStore& fInstance();

    void fOnTick(Ekr::f32) noexcept { ++mTicks; }
    // The script object of the root movie; null while there is none.
    Ekr::tScriptObject fRootMovieScript() const { return {}; }
    void fRegisterTextInputCallbacks();
    // The in-level menus; none exist yet, so there is no end-game menu and nothing to close.
    void* fEndGameMenu() const noexcept { return nullptr; }
    void fClosePauseMenu() noexcept {}
    // The UI class of the store ("endGameMenu", "closePauseMenu") and its instance
    // "gameFuiDataStore".
    static constexpr const char* cDataStoreName = "class Gav::tGameFuiDataStore";
    static constexpr const char* cEndGameMenuDataStoreName = "class Gav::tEndGameMenu";
    void fExportFuiInterface();
    const std::vector<std::string>& fCallbackNames() const noexcept { return mCallbackNames; }

    Ekr::u32 mTicks = 0;

private:
    std::vector<std::string> mCallbackNames;
};

// The weekly war's service: its tables and its front-end tick.
class tWeeklyWarService
{
public:
    static tWeeklyWarService& fInstance();
    void fTickFrontEnd() noexcept { ++mFrontEndTicks; }
    Ekr::u32 mFrontEndTicks = 0;
};
} // namespace Gav
