#include "game/app/tLevelLoadState.hpp"

#include "game/app/tGameApp.hpp"

namespace Gav
{
void tLevelLoadState::fRun()
{
    if (mFinished != 0 || mAborted != 0)
    {
        return;
    }
    mApp.fBeginLevelSwitch();
    mApp.fUnloadLevel();
    mApp.fStopLevel();
    if (!mApp.fLoadLevelMap())
    {
        mAborted = 1;
        return;
    }
    mApp.fLoadLevelTable();
    mApp.fApplyLevelResourceOverrides();
    mApp.fSetUpFlashRoots();
    mApp.fStartLevel();
    mApp.fBeginLevelSpawn();
    mApp.fSpawnLevel();
    mApp.fEndLevelSpawn();
    mApp.fLevelReady();
    // The gameplay state begins.
    mApp.fBeginSimulation();
    mFinished = 1;
}
} // namespace Gav
