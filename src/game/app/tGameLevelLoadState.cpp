#include "game/app/tGameLevelLoadState.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/app/tGameApp.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"

#include <string>

namespace Gav
{
tGameLevelLoadState::tGameLevelLoadState(tGameApp& app)
    : Ekr::tLoadLevelState(app, app.fNextLevelLoadInfo().mMapPath, cLoadSteps), mGameApp(app),
      mRecord(app.fNextLevelLoadInfo())
{
    // The same level again: the map the current level runs on.
    mSameLevel = !mRecord.mMapPath.fEmpty() && mRecord.mMapPath == app.fCurrentLevelLoadInfo().mMapPath &&
                         mRecord.mMapType == app.fCurrentLevelLoadInfo().mMapType &&
                         mRecord.mLevelIndex == app.fCurrentLevelLoadInfo().mLevelIndex
                     ? 1
                     : 0;
    app.fSetLevelActive(false);
}

tGameLevelLoadState::tGameLevelLoadState(tGameApp& app, const Ekr::tSaveGameEntry& save)
    : Ekr::tLoadLevelState(app, Ekr::tFilePathPtr(), cLoadSteps), mGameApp(app), mFromSave(1), mSave(save),
      mSaveRead(new Ekr::tSaveGameReadRequest)
{
    fSetPendingRead();
    app.fSetLevelActive(false);
}

// The read request waits for its worker.
tGameLevelLoadState::~tGameLevelLoadState() = default;

void tGameLevelLoadState::fFail()
{
    fAbort();
    if (mGameApp.fLevelLoadState().fGetRawPtr() == this)
    {
        mGameApp.fForgetLevelLoadState();
    }
}

bool tGameLevelLoadState::fReadPendingLoadInfo()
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
        mGameApp.fShowFrontEndError(tGameApp::cErrorMissingSave);
        fFail();
        return false;
    }
    Ekr::tBinaryStream reader(bytes.fBegin(), bytes.fCount());
    tLevelLoadInfo record;
    if (!mGameApp.fRestoreFromSave(record, reader))
    {
        fFail();
        return false;
    }
    const tLevelLoadInfo& current = mGameApp.fCurrentLevelLoadInfo();
    mSameLevel = record.mMapPath == current.mMapPath && record.mMapType == current.mMapType &&
                         record.mLevelIndex == current.mLevelIndex
                     ? 1
                     : 0;
    mRecord = record;
    fSetLevelPath(record.mMapPath);
    return true;
}

void tGameLevelLoadState::fUnloadCurrentLevel()
{
    mFirstPhase = mGameApp.fLevelPhases().fCount();
    mGameApp.fBeginLevelSwitch();
    // The old level leaves the scene graph before its resources go.
    mGameApp.fUnloadLevel();
    mGameApp.fStopLevel();
    // The new level's files load under the path overrides it runs with: a map loaded under the
    // old level's overrides would hold scenes that its spawn, under the new ones, does not find.
    mGameApp.fApplyLevelResourceOverrides();
}

void tGameLevelLoadState::fLoadNextStep()
{
    mLoadList.fSetCount(0);
    switch (fCounter())
    {
        case 0:
            // The resources kept across levels stay loaded with the application's lists.
            break;
        case 1:
            mGameApp.fLoadLevelTable();
            break;
        case 2:
            if (!mGameApp.fLoadLevelMap())
            {
                fFail();
                return;
            }
            mGameApp.fSetUpFlashRoots();
            break;
        default:
            break;
    }
}

bool tGameLevelLoadState::fStepLoaded()
{
    for (const Ekr::tResourcePtr& resource : mLoadList)
    {
        if (resource && resource->fIsLoading())
        {
            return false;
        }
    }
    return true;
}

void tGameLevelLoadState::fOnPreStartLevel()
{
    mGameApp.fStartLevel();
    mGameApp.fBeginLevelSpawn();
    mGameApp.fSpawnLevel();
    mGameApp.fEndLevelSpawn();
}

void tGameLevelLoadState::fOnPostStartLevel()
{
    mGameApp.fLevelReady();
}

void tGameLevelLoadState::fOnFinished()
{
    fSetNextState(new tGameplayState(mGameApp, mFirstPhase));
    if (mGameApp.fLevelLoadState().fGetRawPtr() == this)
    {
        mGameApp.fForgetLevelLoadState();
    }
}

bool tGameLevelLoadState::fNetworkReady() const
{
    const tOZMNetwork* network = mGameApp.fNetwork().fGetRawPtr();
    return network == nullptr || !network->fHasSession() || network->fAllPeersReady();
}

tGameplayState::tGameplayState(tGameApp& app, Ekr::u32 firstPhase)
    : Ekr::tApplicationState(app), mGameApp(app), mFirstPhase(firstPhase)
{
    app.fSetLevelActive(true);
}

void tGameplayState::fBegin()
{
    // The same state set again does not start its level twice.
    if (mBegun != 0)
    {
        return;
    }
    mBegun = 1;
    mGameApp.fBeginSimulation();
    fLogLoaded();
}

void tGameplayState::fLogLoaded() const
{
    const tLevelLoadInfo& level = mGameApp.fCurrentLevelLoadInfo();
    std::string phases;
    for (Ekr::u32 i = mFirstPhase; i < mGameApp.fLevelPhases().fCount(); ++i)
    {
        phases += (phases.empty() ? "" : ", ") + std::string(mGameApp.fLevelPhases()[i]);
    }
    const Ekr::tSceneGraph* sceneGraph = mGameApp.fSceneGraph();
    Ekr::fLogRaw(0,
                 "Level %s (map type %d, row %d) running at %.2f s: %u resources, %u entities; phases %s\n",
                 level.mMapPath.fCStr(), level.mMapType, level.mLevelIndex,
                 static_cast<double>(mGameApp.fTotalTime()), mGameApp.fResourceDepot().fResourceCount(),
                 sceneGraph != nullptr ? sceneGraph->fRootEntity().fDescendantCount() : 0u, phases.c_str());
}
} // namespace Gav
