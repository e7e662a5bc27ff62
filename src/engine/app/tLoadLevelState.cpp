/*
 * Carries out a level change as a state machine that fTick advances through mPhase. The load
 * screen's own file is loaded first and shown once the canvas is fully black; then the old level
 * is cleared and the new one is loaded in mStepCount steps. mCounter counts finished steps, then
 * marks the level start, then counts the ticks that follow it. The last step loads the level file,
 * fStartLevel spawns it, and after a fade to black fOnFinished hands over to a plain
 * tApplicationState.
 */
#include "engine/app/tLoadLevelState.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/tVRamBuffer.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string_view>

namespace Ekr
{
namespace
{
// When off, fReserveResources gathers just the class in the first entry of cReservedTypes.
tDevVarBool gReserveAllTypes("Resources_ReserveAllTypes", true);

// The file's id as the class given: its compiled form when the path names a file of that class.
tResourceId fIdAs(Rtti::tClassId classId, const tFilePathPtr& path)
{
    const tResourceId compiled = fResourceIdFromPath(path);
    return compiled.mClassId == classId ? compiled : tResourceId{classId, path};
}

// Loading, or waiting in the depot's queues to load.
bool fIsPending(const tResource& resource)
{
    return resource.fIsLoading() || (resource.fDepot() != nullptr && resource.fDepot()->fIsQueued(resource));
}
} // namespace

tLoadLevelState::tLoadLevelState(tGameAppBase& app, const tFilePathPtr& loadScreenPath, u32 stepCount,
                                 const tFilePathPtr& levelPath, bool reserveResources)
    : tApplicationState(app), mApp(app), mStartStamp(Time::fGetStamp()), mLevelPath(levelPath),
      mStepCount(stepCount), mReserveResources(reserveResources ? 1 : 0)
{
    fSetLoadScreen(loadScreenPath);
    mScreenStates.fPushBack(Gui::tLoadScreen::cStateCreated);
    Gfx::tVRamBuffer::fSetRenderBatchFlag(true);
}

// An empty path, or a query that finds nothing, still creates a screen, just with a null resource.
// fTick relies on this, as it dereferences mLoadScreen unchecked.
void tLoadLevelState::fSetLoadScreen(const tFilePathPtr& path)
{
    tResourcePtr resource;
    if (!path.fEmpty())
    {
        const bool movie = path.fView().ends_with(".swf");
        resource = mApp.fResourceDepot().fQuery(
            fIdAs(movie ? Rtti::FixedId::tSwfFile : Rtti::FixedId::tScriptFile, path));
    }
    if (resource)
    {
        resource->fLoad(cLoadScreenPriority);
    }
    mLoadScreen = Gui::tLoadScreenPtr(new Gui::tLoadScreen(resource));
}

// An empty level path counts as success with nothing to spawn. Otherwise the level must be found,
// hold data, have left the queues and report no load failure.
bool tLoadLevelState::fLevelFailed() const noexcept
{
    if (mLevelPath.fEmpty())
    {
        return false;
    }
    return !mLevelResource || !mLevelResource->fHasData() || fIsPending(*mLevelResource) ||
           mLevelResource->fLoadFailure() != tResource::eLoadFailure::cNone;
}

void tLoadLevelState::fUnloadCurrentLevel()
{
    if (tSceneGraph* sceneGraph = mApp.fSceneGraph())
    {
        // The level is cleared before the collection so that script objects it alone kept alive
        // can be freed in the same pass.
        sceneGraph->fClearLevel();
    }
    tScriptVm::fInstance().fCollectGarbage();
}

void tLoadLevelState::fLoadNextStep()
{
    fClearLoadList();
    // True for the last step only: with mStepCount 3, the level is queried when mCounter is 2.
    // mCounter rises only when a step ends, so it is also the index of the current step.
    if (mStepCount == mCounter + 1)
    {
        fQueryLevelResource();
    }
    fCommitLoadList();
}

void tLoadLevelState::fOnFinished()
{
    fSetNextState(new tApplicationState(mApp));
}

bool tLoadLevelState::fCanFinish()
{
    return mLoadScreen->fCanProceed();
}

void tLoadLevelState::fSpawnLevel(const tResourcePtr& level)
{
    if (tSceneGraph* sceneGraph = mApp.fSceneGraph())
    {
        sceneGraph->fRootEntity().fSpawnChildImmediate(level->fId().mPath);
    }
}

void tLoadLevelState::fAddToLoadList(const tResourcePtr& resource)
{
    if (resource)
    {
        mLoadList.fPushBack(resource);
    }
}

void tLoadLevelState::fQueryLevelResource()
{
    mLevelResource.fRelease();
    if (!mLevelPath.fEmpty())
    {
        mLevelResource = mApp.fResourceDepot().fQuery(fIdAs(Rtti::FixedId::tSceneGraphFile, mLevelPath));
    }
    fAddToLoadList(mLevelResource);
}

void tLoadLevelState::fCommitLoadList()
{
    for (const tResourcePtr& resource : mLoadList)
    {
        resource->fLoad(cStepPriority);
        resource->fLoadDefault(this);
    }
    // Frames of a fixed game time follow each other without waiting: their files are read
    // within the frame that asks for them, so that every such run sees the same frames.
    if (mApp.fFixedStep() > 0.0f)
    {
        for (const tResourcePtr& resource : mLoadList)
        {
            resource->fBlockUntilLoaded();
        }
    }
    // An empty list, or one whose files are already loaded, ends the step right here; otherwise
    // fTick polls it. The flag is cleared before fOnLoadStepDone so that fTick cannot count the
    // same step twice.
    mStepCommitted = 1;
    if (fLoadListEnded())
    {
        mStepCommitted = 0;
        fOnLoadStepDone();
    }
}

bool tLoadLevelState::fLoadListEnded() const
{
    for (const tResourcePtr& resource : mLoadList)
    {
        if (fIsPending(*resource))
        {
            return false;
        }
    }
    return true;
}

// With mStepCount 2, the first call raises mCounter to 1 and requests another step, and the second
// raises it to 2 and stops the clock. The next step is only flagged, so it starts from fTick and
// not from inside fCommitLoadList.
void tLoadLevelState::fOnLoadStepDone()
{
    ++mCounter;
    if (mCounter < mStepCount)
    {
        mLoadNextStep = 1;
    }
    else if (mCounter == mStepCount)
    {
        // The screen learns of the new level only when the machine finishes (state 3).
        fStopTiming();
    }
}

void tLoadLevelState::fStopTiming()
{
    // Later calls do nothing, so the elapsed time stays as it was at the first stop.
    if (mTiming != 0)
    {
        mElapsed = Time::fStampDeltaSeconds(mStartStamp, Time::fGetStamp());
        mTiming = 0;
    }
}

// Runs before fUnloadCurrentLevel, because it gathers what is loaded at that moment. The list is
// kept until the finishing phase empties it.
void tLoadLevelState::fReserveResources()
{
    mReserved.fSetCount(0);
    mApp.fResourceDepot().fGatherLoadedOfClasses(cReservedTypes,
                                                 gReserveAllTypes ? std::size(cReservedTypes) : 1, mReserved);
}

void tLoadLevelState::fStartLevel()
{
    if (fLevelFailed())
    {
        return;
    }
    fOnPreStartLevel();
    // fOnPreStartLevel may move the state to another phase, in which case nothing is spawned.
    if (mPhase != cPhaseLoading)
    {
        return;
    }
    if (mLevelResource)
    {
        // fSpawnLevel takes its argument by reference, so a local copy keeps it valid even if
        // mLevelResource changes during the spawn.
        const tResourcePtr level = mLevelResource;
        fSpawnLevel(level);
    }
    Gfx::tVRamBuffer::fSetRenderBatchFlag(false);
    if (mPhase == cPhaseLoading)
    {
        fOnPostStartLevel();
    }
}

void tLoadLevelState::fTick()
{
    // Holds a reference for the whole call, since fOnFinished replaces the application's state
    // while this method is still running.
    const tLoadLevelStatePtr self(this);
    if (mTiming != 0)
    {
        mElapsed = Time::fStampDeltaSeconds(mStartStamp, Time::fGetStamp());
    }
    mApp.fSetLoadTime(mElapsed);
    Gui::tLoadScreen& screen = *mLoadScreen;
    switch (mPhase)
    {
        case cPhaseCreated:
        {
            if (const tResourcePtr& resource = screen.fResource())
            {
                if (mApp.fFixedStep() > 0.0f)
                {
                    resource->fBlockUntilLoaded();
                }
                if (fIsPending(*resource))
                {
                    return;
                }
                // A screen whose file did not load is shown as none, so the switch goes on.
                if (resource->fLoadFailure() != tResource::eLoadFailure::cNone || !resource->fHasData())
                {
                    screen.fReleaseResource();
                }
            }
            // The screen is put up only behind full black, so the old picture is never seen
            // switching. Until then each tick comes back to this phase.
            if (!mApp.fBlackCanvasFullAlpha())
            {
                return;
            }
            const Gui::tCanvasFramePtr& status = mApp.fCore().mStatusCanvas.mCanvas;
            screen.fShow(status.fGetRawPtr());
            mPhase = cPhaseShown;
            mScreenStates.fPushBack(screen.fState());
            mApp.fFadeFromBlack(1.0f);
            return;
        }
        case cPhaseShown:
            if (mPendingRead != 0)
            {
                // The tick that completes the read also returns, so loading begins on a later one
                // at the earliest.
                if (fReadPendingLoadInfo())
                {
                    mPendingRead = 0;
                }
                return;
            }
            if (!fCanBeginLoading() || !screen.fBeginLoading())
            {
                return;
            }
            mPhase = cPhaseLoading;
            mScreenStates.fPushBack(screen.fState());
            fOnLoadScreenShown();
            if (mReserveResources != 0)
            {
                fReserveResources();
            }
            fUnloadCurrentLevel();
            // The hook and the unload above may have changed the phase; the first step starts only
            // if loading is still under way.
            if (mPhase == cPhaseLoading)
            {
                fLoadNextStep();
            }
            return;
        case cPhaseLoading:
            // The loads of the committed step ended during the frame's depot update.
            if (mStepCommitted != 0 && fLoadListEnded())
            {
                mStepCommitted = 0;
                fOnLoadStepDone();
            }
            if (mLoadNextStep != 0)
            {
                mLoadNextStep = 0;
                fLoadNextStep();
                return;
            }
            if (fCanStartLevel() && mCounter == mStepCount && screen.fCanProceed())
            {
                tScriptVm::fInstance().fCollectGarbage();
                // Lifts mCounter above mStepCount, so the equality test above cannot pass again
                // and the level is started only once. This holds when fStartLevel gives up on a
                // failed level too, and the state still goes on to finish.
                ++mCounter;
                fStartLevel();
                return;
            }
            if (fCanFinish() && mCounter > mStepCount && mApp.fBlackCanvasZeroAlpha())
            {
                // Lets some ticks pass between start and finish. If mStepCount were 1 and
                // cFramesAfterStart 3, the start would leave mCounter at 2, two ticks would raise
                // it to 4, and the next would finish.
                if (mCounter < mStepCount + cFramesAfterStart)
                {
                    ++mCounter;
                    return;
                }
                mApp.fSetSimulationRunning(false);
                mApp.fSetSimulationRunning(true);
                screen.fSetNewLevelIsLoaded();
                screen.fFinish();
                mPhase = cPhaseFinishing;
                mScreenStates.fPushBack(screen.fState());
                mApp.fFadeToBlack(1.0f);
                fStopTiming();
            }
            return;
        case cPhaseFinishing:
            // Both the screen's own fade and the black canvas must be complete before the screen
            // gives way.
            if (!screen.fIsFadedOut() || !mApp.fBlackCanvasFullAlpha())
            {
                return;
            }
            mReserved.fSetCount(0);
            mApp.fFadeFromBlack(1.0f);
            // Set before fOnFinished, so a further tick falls through to the default case and
            // cannot hand over twice.
            mPhase = cPhaseDone;
            fOnFinished();
            return;
        default:
            return;
    }
}
} // namespace Ekr
