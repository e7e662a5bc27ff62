#pragma once

// The level switch as an application state. Its tick runs a four-phase machine over the load
// screen and the application's fades: wait for black, show the load screen and fade in; unload
// the old level and load the new one in steps; start the level, wait ten frames, fade to
// black; fade in and hand over to play. A derived state supplies the game's steps through the
// hooks.
//
// Each step fills the load list and commits it; the step is over once every resource on it has
// ended its load, loaded or failed (a level file that fails still ends its step, so the machine
// finishes without a level rather than waiting for ever). No phase times out otherwise: a load
// screen that never fades in, never lets the level start or never fades out holds its phase.
//
// While the state reserves resources, the loaded textures (and, with
// "Resources_ReserveAllTypes", effects, scene files and geometry) are held across the switch,
// so that the new level finds what it shares with the old one still loaded.

#include "engine/app/tApplicationState.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/ui/tLoadScreen.hpp"

namespace Ekr
{
class tGameAppBase;

class tLoadLevelState : public tApplicationState
{
public:
    // The machine's phases: the load screen's states, then done.
    enum ePhase : s32
    {
        cPhaseCreated = Gui::tLoadScreen::cStateCreated,
        cPhaseShown = Gui::tLoadScreen::cStateShown,
        cPhaseLoading = Gui::tLoadScreen::cStateLoading,
        cPhaseFinishing = Gui::tLoadScreen::cStateFinishing,
        cPhaseDone = 4,
    };
    // Frames the machine waits after the level started before it fades to black.
    static constexpr u32 cFramesAfterStart = 10;
    static constexpr u32 cLoadScreenPriority = 1;
    static constexpr u32 cStepPriority = 2;

    // The level's scene file at the path (none for an empty path) in `stepCount` steps, behind
    // the load screen of the path (a Flash movie for ".swf", a script otherwise; none for "").
    tLoadLevelState(tGameAppBase& app, const tFilePathPtr& loadScreenPath, u32 stepCount,
                    const tFilePathPtr& levelPath, bool reserveResources);

    void fTick() override;

    s32 fPhase() const noexcept { return mPhase; }
    // The machine stops where it is and hands over to nothing.
    void fAbort() noexcept
    {
        mPhase = cPhaseDone;
        mAborted = 1;
    }
    bool fIsAborted() const noexcept { return mAborted != 0; }
    bool fIsFinished() const noexcept { return mPhase == cPhaseDone && mAborted == 0; }
    // Steps done, then one for the level's start, then the frames after it.
    u32 fCounter() const noexcept { return mCounter; }
    u32 fStepCount() const noexcept { return mStepCount; }
    const tFilePathPtr& fLevelPath() const noexcept { return mLevelPath; }
    tGameAppBase& fApp() const noexcept { return mApp; }
    Gui::tLoadScreen* fLoadScreen() const noexcept { return mLoadScreen.fGetRawPtr(); }
    // Replaces the load screen with a new one of the path.
    void fSetLoadScreen(const tFilePathPtr& path);
    // Seconds from the state's making until its last step ended (growing until then).
    f32 fElapsed() const noexcept { return mElapsed; }
    const tResourcePtr& fLevelResource() const noexcept { return mLevelResource; }
    // A level file was asked for and did not load.
    bool fLevelFailed() const noexcept;
    bool fReservesResources() const noexcept { return mReserveResources != 0; }
    const tResourcePtrArray& fReserved() const noexcept { return mReserved; }
    const tResourcePtrArray& fLoadList() const noexcept { return mLoadList; }
    // The load screen's states the machine has entered, in order.
    const tGrowableArray<s32>& fScreenStates() const noexcept { return mScreenStates; }

    // The resource classes held across a switch: textures, then (with every type reserved)
    // effects, scene files and geometry.
    static constexpr Rtti::tClassId cReservedTypes[] = {0x84e879be, 0x0d00a932, 0x54eedb93, 0xdd7f2370};

protected:
    virtual void fOnLoadScreenShown() {}
    // The application's level goes and the scene graph is cleared; the script VM collects.
    virtual void fUnloadCurrentLevel();
    // The engine's steps: the last one loads the level's scene file, the others nothing.
    virtual void fLoadNextStep();
    virtual void fOnPreStartLevel() {}
    virtual void fOnPostStartLevel() {}
    // A plain application state comes next.
    virtual void fOnFinished();
    virtual bool fCanBeginLoading() { return true; }
    virtual bool fCanStartLevel() { return true; }
    // The load screen lets the level go on.
    virtual bool fCanFinish();
    // A state whose level is still to be read (from a save) answers false until it has it.
    virtual bool fReadPendingLoadInfo() { return true; }
    // Puts the loaded level file into the scene; the engine's spawns it below the scene
    // graph's root.
    virtual void fSpawnLevel(const tResourcePtr& level);

    // The load list of the step under way.
    void fClearLoadList() noexcept { mLoadList.fSetCount(0); }
    // Null resources are skipped.
    void fAddToLoadList(const tResourcePtr& resource);
    // Queries the level's scene file and puts it on the load list.
    void fQueryLevelResource();
    // Asks every entry to load at the step's priority; the step ends once all have ended (at
    // once for an empty list).
    void fCommitLoadList();

    void fSetPendingRead() noexcept { mPendingRead = 1; }
    void fSetLevelPath(const tFilePathPtr& path) { mLevelPath = path; }
    void fSetReserveResources(bool reserve) noexcept { mReserveResources = reserve ? 1 : 0; }

private:
    void fOnLoadStepDone();
    bool fLoadListEnded() const;
    void fStartLevel();
    void fReserveResources();
    void fStopTiming();

    tGameAppBase& mApp;
    tResourcePtrArray mLoadList;
    Time::tStamp mStartStamp;
    f32 mElapsed = 0.0f;
    u32 mTiming = 1;
    tFilePathPtr mLevelPath;
    tResourcePtr mLevelResource;
    Gui::tLoadScreenPtr mLoadScreen;
    s32 mPhase = cPhaseCreated;
    u32 mStepCount;
    u32 mCounter = 0;
    u32 mLoadNextStep = 0;
    // A committed step waits for its list to end.
    u32 mStepCommitted = 0;
    u32 mReserveResources = 0;
    u32 mPendingRead = 0;
    u32 mAborted = 0;
    tResourcePtrArray mReserved;
    tGrowableArray<s32> mScreenStates;
};
using tLoadLevelStatePtr = tRefCounterPtr<tLoadLevelState>;
} // namespace Ekr
