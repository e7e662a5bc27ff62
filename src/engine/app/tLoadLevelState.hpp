#pragma once

// The level switch as an application state. Its tick runs the load screen's four phases:
// wait for black and fade in; unload the old level and load the new one in steps; start the
// level, wait ten frames, fade to black; fade in and hand over to play. A derived state supplies
// the game's steps through the hooks. The load screen's own canvas comes with the canvases:
// until then none is shown and every wait on it passes at once.

#include "engine/app/tApplicationState.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

namespace Ekr
{
class tGameAppBase;

class tLoadLevelState : public tApplicationState
{
public:
    // The load screen's phases.
    enum ePhase : s32
    {
        cPhaseCreated = 0,
        cPhaseShown = 1,
        cPhaseLoading = 2,
        cPhaseFinishing = 3,
        cPhaseDone = 4,
    };
    // Frames the machine waits after the level started before it fades to black.
    static constexpr u32 cFramesAfterStart = 10;

    tLoadLevelState(tGameAppBase& app, const tFilePathPtr& levelPath, u32 stepCount);

    void fTick() override;

    s32 fPhase() const noexcept { return mPhase; }
    // The machine stops where it is and hands over to nothing (a level that cannot load).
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

protected:
    virtual void fOnLoadScreenShown() {}
    virtual void fUnloadCurrentLevel();
    // Starts the next load step; the step is over once `fStepLoaded` answers true.
    virtual void fLoadNextStep() {}
    virtual bool fStepLoaded() { return true; }
    virtual void fOnPreStartLevel() {}
    virtual void fOnPostStartLevel() {}
    virtual void fOnFinished();
    virtual bool fCanBeginLoading() { return true; }
    virtual bool fCanStartLevel() { return true; }
    virtual bool fCanFinish() { return true; }
    // A state whose level is still to be read (from a save) answers false until it has it.
    virtual bool fReadPendingLoadInfo() { return true; }

    void fSetPendingRead() noexcept { mPendingRead = 1; }
    void fSetLevelPath(const tFilePathPtr& path) { mLevelPath = path; }

private:
    void fRunStep();
    void fOnLoadStepDone();

    tGameAppBase& mApp;
    tFilePathPtr mLevelPath;
    s32 mPhase = cPhaseCreated;
    u32 mStepCount;
    u32 mCounter = 0;
    u32 mLoadNextStep = 0;
    // The step under way waits for its resources.
    u32 mStepLoading = 0;
    u32 mPendingRead = 0;
    u32 mAborted = 0;
};
using tLoadLevelStatePtr = tRefCounterPtr<tLoadLevelState>;
} // namespace Ekr
