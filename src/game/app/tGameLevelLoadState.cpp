#include "game/app/tGameLevelLoadState.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "platform/thread/Thread.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/app/tGameApp.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"

#include <string>
#include <utility>

namespace Gav
{
namespace
{
bool fIsLoadedLevel(const tLevelLoadInfo& record, const tLevelLoadInfo& current)
{
    return !record.mMapPath.fEmpty() && record.mMapPath == current.mMapPath &&
           record.mMapType == current.mMapType && record.mLevelIndex == current.mLevelIndex;
}
} // namespace

tGameLevelLoadState::tGameLevelLoadState(tGameApp& app)
    : Ekr::tLoadLevelState(app, app.fNextLevelLoadInfo().mLoadScript, cLoadSteps,
                           app.fNextLevelLoadInfo().mMapPath,
                           fIsLoadedLevel(app.fNextLevelLoadInfo(), app.fCurrentLevelLoadInfo())),
      mGameApp(app), mRecord(app.fNextLevelLoadInfo())
{
    mSameLevel = fReservesResources() ? 1 : 0;
    app.fSetLevelStartSave({}, 0.0f);
    app.fSetLevelActive(false);
    fPlayEnterSound();
}

tGameLevelLoadState::tGameLevelLoadState(tGameApp& app, const Ekr::tSaveGameEntry& save)
    : Ekr::tLoadLevelState(app, Ekr::tFilePathPtr(tGameApp::cDefaultLoadScript), cLoadSteps,
                           Ekr::tFilePathPtr(), false),
      mGameApp(app), mFromSave(1), mSave(save), mSaveRead(new Ekr::tSaveGameReadRequest)
{
    mRecord.mLoadScript = Ekr::tFilePathPtr(tGameApp::cDefaultLoadScript);
    mMatchTimeBefore = app.fMatchTimeAtRewind();
    fSetPendingRead();
    app.fSetLevelActive(false);
    fPlayEnterSound();
}

tGameLevelLoadState::tGameLevelLoadState(tGameApp& app, std::vector<Ekr::u8> save, Ekr::f32 matchTimeBefore)
    : Ekr::tLoadLevelState(app, Ekr::tFilePathPtr(tGameApp::cDefaultLoadScript), cLoadSteps,
                           Ekr::tFilePathPtr(), false),
      mGameApp(app), mFromSave(1), mSaveReadStarted(1), mSaveBytes(std::move(save)),
      mMatchTimeBefore(matchTimeBefore)
{
    mRecord.mLoadScript = Ekr::tFilePathPtr(tGameApp::cDefaultLoadScript);
    fSetPendingRead();
    app.fSetLevelActive(false);
    fPlayEnterSound();
}

// The read request waits for its worker.
tGameLevelLoadState::~tGameLevelLoadState()
{
    // A load given up while it held the level (a switch to another level) leaves the next one
    // running.
    if (mHeld != 0)
    {
        mGameApp.fSetSimulationRunning(true);
    }
}

void tGameLevelLoadState::fPlayEnterSound()
{
    const Ekr::tSceneGraph* sceneGraph = mGameApp.fSceneGraph();
    const Ekr::tAudioSystemPtr& audio = mGameApp.fAudio();
    if (sceneGraph != nullptr && audio && audio->fGlobalSource())
    {
        audio->fGlobalSource()->fPostEvent(cEnterSoundEvent);
    }
}

void tGameLevelLoadState::fForget()
{
    if (mGameApp.fLevelLoadState().fGetRawPtr() == this)
    {
        mGameApp.fForgetLevelLoadState();
    }
}

void tGameLevelLoadState::fFail()
{
    fAbort();
    fForget();
}

bool tGameLevelLoadState::fReadPendingLoadInfo()
{
    // A run of fixed frames writes and reads the save within the frame, as it loads the level's
    // files: its frames (a recording's and its replay's) do not depend on how long they take.
    const bool block = mGameApp.fFixedStep() > 0.0f;
    if (mSaveReadStarted == 0)
    {
        // A rewind asked for as its point is written reads the save once the write is done.
        if (block)
        {
            mGameApp.fCompleteSaves();
        }
        if (mGameApp.fSavesPending())
        {
            return false;
        }
        mSaveReadStarted = 1;
        // The disk storage keeps one save folder for every user.
        mSaveRead->fStart(Ekr::tSaveUserPtr(), mSave);
    }
    if (mSaveRead)
    {
        while (block && !mSaveRead->fIsFinished())
        {
            Platform::fYield();
        }
        if (!mSaveRead->fIsFinished())
        {
            return false;
        }
        Ekr::tByteArray bytes;
        const bool read = mSaveRead->fStatus() != Ekr::tSaveGameStorageRequest::cFailed;
        mSaveRead->fTakeData(bytes);
        mSaveRead.reset();
        if (read)
        {
            mSaveBytes.assign(bytes.fBegin(), bytes.fBegin() + bytes.fCount());
        }
    }
    if (mSaveBytes.empty())
    {
        mGameApp.fShowFrontEndError(tGameApp::cErrorMissingSave);
        fFail();
        return false;
    }
    Ekr::tBinaryStream reader(mSaveBytes.data(), static_cast<Ekr::u32>(mSaveBytes.size()));
    tLevelLoadInfo record;
    if (!mGameApp.fRestoreFromSave(record, reader))
    {
        fFail();
        return false;
    }
    mGameApp.fSetLevelStartSave(std::move(mSaveBytes), mMatchTimeBefore);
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
    Ekr::tLoadLevelState::fUnloadCurrentLevel();
    mGameApp.fStopLevel();
    // The new level's files load under the path overrides it runs with: a map loaded under the
    // old level's overrides would hold scenes that its spawn, under the new ones, does not find.
    mGameApp.fApplyLevelResourceOverrides();
    // Its scenes' placed units and props load their team's or hero's country's files.
    mGameApp.fInstallEntitySwapHook();
}

void tGameLevelLoadState::fLoadNextStep()
{
    fClearLoadList();
    switch (fCounter())
    {
        case 0:
            // What the application keeps loaded across levels is in before the level's files.
            for (const Ekr::tResourcePtr& kept : mGameApp.fAppResources().fResources())
            {
                fAddToLoadList(kept);
            }
            break;
        case 1:
            fAddToLoadList(mGameApp.fLoadLevelTable());
            break;
        case 2:
        {
            mGameApp.fSetLevelMap(Ekr::tResourcePtr());
            mGameApp.fSetUpFlashRoots();
            const tLevelLoadInfo& level = mGameApp.fCurrentLevelLoadInfo();
            if (!level.mEnvironmentPath.fEmpty())
            {
                const Ekr::tResourceId id = tGameApp::fCompiledResourceId(Ekr::Rtti::FixedId::tSceneGraphFile,
                                                                          level.mEnvironmentPath);
                const Ekr::tResourcePtr environment =
                    id.mClassId != 0 ? mGameApp.fResourceDepot().fQuery(id) : Ekr::tResourcePtr();
                fAddToLoadList(environment);
                mGameApp.fKeepResource(environment, tGameApp::cFlashRootLevel);
            }
            // The UI's movies, then (outside the front end) the level's extras: what the Flash
            // roots keep for the level, in their order.
            for (const tGameApp::tFlashRoot& root : mGameApp.fFlashRoots())
            {
                if (fLoadList().fFind(root.mResource) == nullptr)
                {
                    fAddToLoadList(root.mResource);
                }
            }
            fQueryLevelResource();
            break;
        }
        default:
            break;
    }
    fCommitLoadList();
}

void tGameLevelLoadState::fOnPreStartLevel()
{
    mGameApp.fStartLevel();
    mGameApp.fBeginLevelSpawn();
}

void tGameLevelLoadState::fSpawnLevel(const Ekr::tResourcePtr& level)
{
    mGameApp.fSetLevelMap(level);
    mGameApp.fSpawnLevel();
}

void tGameLevelLoadState::fOnPostStartLevel()
{
    mGameApp.fEndLevelSpawn();
    mGameApp.fLevelReady();
    // The session's other machines wait for this one's level as it waits for theirs.
    if (tOZMNetwork* network = mGameApp.fNetwork().fGetRawPtr(); network != nullptr && network->fHasSession())
    {
        network->fReportLevelReady();
    }
    mLevelSpawned = 1;
    fHoldForOtherMachines();
}

void tGameLevelLoadState::fTick()
{
    // The frame may end this state (its next one taking over).
    const tGameLevelLoadStatePtr self(this);
    Ekr::tLoadLevelState::fTick();
    fHoldForOtherMachines();
}

void tGameLevelLoadState::fHoldForOtherMachines()
{
    const Ekr::u32 hold = mLevelSpawned != 0 && fPhase() == cPhaseLoading && !fNetworkReady() ? 1 : 0;
    if (hold != mHeld)
    {
        mHeld = hold;
        mGameApp.fSetSimulationRunning(hold == 0);
    }
}

void tGameLevelLoadState::fOnFinished()
{
    fForget();
    if (fLevelFailed())
    {
        mGameApp.fLevelMapFailed(fLevelResource().fGetRawPtr());
        return;
    }
    fSetNextState(new tGameplayState(mGameApp, mFirstPhase, fDescribeLoadScreen()));
}

std::string tGameLevelLoadState::fDescribeLoadScreen() const
{
    const Ekr::Gui::tLoadScreen& screen = *fLoadScreen();
    std::string text = "load screen ";
    text += screen.fResource() ? std::string(screen.fResource()->fId().mPath.fView()) : std::string("none");
    text += screen.fCanvas().fNative() != nullptr ? " with its canvas" : " without a canvas";
    const char* separator = ", states ";
    for (const Ekr::s32 state : fScreenStates())
    {
        text += separator + std::to_string(state);
        separator = ", ";
    }
    return text;
}

bool tGameLevelLoadState::fNetworkReady() const
{
    const tOZMNetwork* network = mGameApp.fNetwork().fGetRawPtr();
    return network == nullptr || !network->fHasSession() || network->fAllPeersReady();
}

tGameplayState::tGameplayState(tGameApp& app, Ekr::u32 firstPhase, std::string loadScreen)
    : Ekr::tApplicationState(app), mGameApp(app), mFirstPhase(firstPhase), mLoadScreen(std::move(loadScreen))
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
    Ekr::fLogRaw(
        0, "Level %s (map type %d, row %d) running at %.2f s: %u resources, %u entities; %s; phases %s\n",
        level.mMapPath.fCStr(), level.mMapType, level.mLevelIndex, static_cast<double>(mGameApp.fTotalTime()),
        mGameApp.fResourceDepot().fResourceCount(),
        sceneGraph != nullptr ? sceneGraph->fRootEntity().fDescendantCount() : 0u, mLoadScreen.c_str(),
        phases.c_str());
}
} // namespace Gav
