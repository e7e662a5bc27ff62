#include "engine/app/tLoadLevelState.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

namespace Ekr
{
tLoadLevelState::tLoadLevelState(tGameAppBase& app, const tFilePathPtr& levelPath, u32 stepCount)
    : tApplicationState(app), mApp(app), mLevelPath(levelPath), mStepCount(stepCount)
{
}

void tLoadLevelState::fUnloadCurrentLevel()
{
    if (tSceneGraph* sceneGraph = mApp.fSceneGraph())
    {
        sceneGraph->fClearLevel();
    }
}

void tLoadLevelState::fOnFinished()
{
    fSetNextState(new tApplicationState(mApp));
}

void tLoadLevelState::fRunStep()
{
    fLoadNextStep();
    mStepLoading = 1;
    if (fStepLoaded())
    {
        fOnLoadStepDone();
    }
}

void tLoadLevelState::fOnLoadStepDone()
{
    mStepLoading = 0;
    ++mCounter;
    if (mCounter < mStepCount)
    {
        mLoadNextStep = 1;
    }
}

void tLoadLevelState::fTick()
{
    const tLoadLevelStatePtr self(this);
    switch (mPhase)
    {
        case cPhaseCreated:
            if (!mApp.fBlackCanvasFullAlpha())
            {
                return;
            }
            mPhase = cPhaseShown;
            mApp.fFadeFromBlack(1.0f);
            return;
        case cPhaseShown:
            if (mPendingRead != 0)
            {
                if (fReadPendingLoadInfo())
                {
                    mPendingRead = 0;
                }
                return;
            }
            if (!fCanBeginLoading())
            {
                return;
            }
            mPhase = cPhaseLoading;
            fOnLoadScreenShown();
            fUnloadCurrentLevel();
            if (mPhase == cPhaseLoading)
            {
                fRunStep();
            }
            return;
        case cPhaseLoading:
            if (mStepLoading != 0)
            {
                if (fStepLoaded())
                {
                    fOnLoadStepDone();
                }
                return;
            }
            if (mLoadNextStep != 0)
            {
                mLoadNextStep = 0;
                fRunStep();
                return;
            }
            if (fCanStartLevel() && mCounter == mStepCount)
            {
                ++mCounter;
                fOnPreStartLevel();
                if (mPhase == cPhaseLoading)
                {
                    fOnPostStartLevel();
                }
                return;
            }
            if (fCanFinish() && mCounter > mStepCount && mApp.fBlackCanvasZeroAlpha())
            {
                if (mCounter < mStepCount + cFramesAfterStart)
                {
                    ++mCounter;
                    return;
                }
                mPhase = cPhaseFinishing;
                mApp.fFadeToBlack(1.0f);
            }
            return;
        case cPhaseFinishing:
            if (!mApp.fBlackCanvasFullAlpha())
            {
                return;
            }
            mApp.fFadeFromBlack(1.0f);
            mPhase = cPhaseDone;
            fOnFinished();
            return;
        default:
            return;
    }
}
} // namespace Ekr
