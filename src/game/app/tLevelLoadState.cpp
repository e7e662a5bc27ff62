#include "game/app/tLevelLoadState.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"

#include <string>

namespace Gav
{
tLevelLoadState::tLevelLoadState(tGameApp& app, const Ekr::tSaveGameEntry& save)
    : mApp(app), mSave(save), mSaveRead(new Ekr::tSaveGameReadRequest)
{
}

// The read request waits for its worker.
tLevelLoadState::~tLevelLoadState() = default;

bool tLevelLoadState::fReadSave()
{
    if (mSaveReadStarted == 0)
    {
        mSaveReadStarted = 1;
        // The disk storage keeps one save folder for every user.
        mSaveRead->fStart(Ekr::tSaveUserPtr(), mSave);
    }
    if (!mSaveRead->fIsFinished())
    {
        return false;
    }
    Ekr::tByteArray bytes;
    const bool read = mSaveRead->fStatus() != Ekr::tSaveGameStorageRequest::cFailed;
    mSaveRead->fTakeData(bytes);
    mSaveRead.reset();
    if (!read || bytes.fCount() == 0)
    {
        mAborted = 1;
        mApp.fShowFrontEndError(tGameApp::cErrorMissingSave);
        return false;
    }
    Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
    tLevelLoadInfo record;
    if (!mApp.fRestoreFromSave(record, reader))
    {
        mAborted = 1;
        return false;
    }
    return true;
}

void tLevelLoadState::fRun()
{
    if (mFinished != 0 || mAborted != 0)
    {
        return;
    }
    if (mSaveRead && !fReadSave())
    {
        return;
    }
    const Ekr::u32 firstPhase = mApp.fLevelPhases().fCount();
    mApp.fBeginLevelSwitch();
    // The old level leaves the scene graph before its resources go.
    mApp.fUnloadLevel();
    mApp.fStopLevel();
    // The new level's files load under the path overrides it runs with: a map loaded under the
    // old level's overrides would hold scenes that its spawn, under the new ones, does not find.
    mApp.fApplyLevelResourceOverrides();
    mApp.fLoadLevelTable();
    if (!mApp.fLoadLevelMap())
    {
        mAborted = 1;
        return;
    }
    mApp.fSetUpFlashRoots();
    mApp.fStartLevel();
    mApp.fBeginLevelSpawn();
    mApp.fSpawnLevel();
    mApp.fEndLevelSpawn();
    mApp.fLevelReady();
    // The gameplay state begins.
    mApp.fBeginSimulation();
    mFinished = 1;
    fLogLoaded(firstPhase);
}

void tLevelLoadState::fLogLoaded(Ekr::u32 firstPhase) const
{
    const tLevelLoadInfo& level = mApp.fCurrentLevelLoadInfo();
    std::string phases;
    for (Ekr::u32 i = firstPhase; i < mApp.fLevelPhases().fCount(); ++i)
    {
        phases += (phases.empty() ? "" : ", ") + std::string(mApp.fLevelPhases()[i]);
    }
    const Ekr::tSceneGraph* sceneGraph = mApp.fSceneGraph();
    Ekr::fLogRaw(0,
                 "Level %s (map type %d, row %d) running at %.2f s: %u resources, %u entities; phases %s\n",
                 level.mMapPath.fCStr(), level.mMapType, level.mLevelIndex,
                 static_cast<double>(mApp.fTotalTime()), mApp.fResourceDepot().fResourceCount(),
                 sceneGraph != nullptr ? sceneGraph->fRootEntity().fDescendantCount() : 0u, phases.c_str());
}
} // namespace Gav
