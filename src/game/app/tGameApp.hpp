#pragma once

// The game's application object: it names the window, sets the frame-time limits, the depot's
// loading time and the icon, registers the game's log groups, mounts the game's package, and
// starts, ticks and stops the game on top of the engine's game application base. It tells a
// person in one log line what it runs on (version, game root, package) and in one that it
// stopped.

#include "engine/app/tGameAppBase.hpp"
#include "engine/resource/save/tSaveTask.hpp"
#include "engine/script/tScriptInstanceRef.hpp"
#include "game/app/tGameAppSessionData.hpp"

namespace Gav
{
class tGameApp : public Ekr::tGameAppBase
{
public:
    static constexpr const char* cAppName = "Gavrolt: Dellquist";
    static constexpr Ekr::s32 cIconId = 101;
    static constexpr const char* cMainPackageName = "res.sacb";
    static constexpr const char* cVersion = "0.1.0";

    tGameApp();
    ~tGameApp() override;

    // The one game application; never null once it was made.
    static tGameApp* fInstance() noexcept { return gInstance; }

    void fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId) override;
    void fStartup() override;
    void fTickApp() override;
    void fShutdownApp() override;
    void fMainPackage() override;
    void fOnLoopEnded() override;

    // The resource depot's per-frame loading time: generous while a level loads, small while
    // a level plays, and generous again in the front end, where loading goes on behind menus.
    void fUseLevelLoadBudget();
    void fUseSimulationBudget(bool frontEnd);

    // Saves: a task joins the save queue, which is made (with its indicator) when none is
    // pending. The queue is ticked once a frame before the engine's tick, and dropped at the
    // first frame that finds it done.
    void fQueueSaveTask(Ekr::tSaveTask* task);
    void fTickSaveUI(Ekr::f32 frameTime);
    // The canvas frame the save indicator goes into: the status layer, null before the screen.
    Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame> fSaveUIFrame();
    tGameAppSessionData& fSessionData() noexcept { return mSessionData; }

    Ekr::u32 fMaxLocalUsers() const noexcept { return mMaxLocalUsers; }
    Ekr::s32 fDifficultyOverride() const noexcept { return mDifficultyOverride; }

private:
    static tGameApp* gInstance;

    Ekr::u32 mMaxLocalUsers = 0;
    // A difficulty that replaces the level's own; -1 for none.
    Ekr::s32 mDifficultyOverride = -1;
    tGameAppSessionData mSessionData;
};
} // namespace Gav
