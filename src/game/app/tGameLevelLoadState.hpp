#pragma once

// The game's level switch: the load-screen machine of the engine with the game's steps. The
// old level leaves when loading begins; the new one loads in three steps (the resources kept
// across levels, the level's wave list, then the banks, the UI movies and the map), starts once
// they are in, and play begins in the gameplay state once the network's peers are ready.
// Each level that starts running is told in one log line: its map, the game time, the depot's
// resource count, the scene graph's entity count and the phases this load recorded.

#include "engine/app/tApplicationState.hpp"
#include "engine/app/tLoadLevelState.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/save/tSaveGameStorage.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"

#include <memory>

namespace Gav
{
class tGameApp;
class tLoadScreen;

class tGameLevelLoadState : public Ekr::tLoadLevelState
{
public:
    static constexpr Ekr::u32 cLoadSteps = 3;

    // A load of the application's next level.
    explicit tGameLevelLoadState(tGameApp& app);
    // A load from a rewind save: the save is read from the storage first (over as many frames
    // as the read takes), and its level becomes the next one; a save that cannot be read, or
    // is refused, aborts the load.
    tGameLevelLoadState(tGameApp& app, const Ekr::tSaveGameEntry& save);
    ~tGameLevelLoadState() override;

    bool fLoadsFromSave() const noexcept { return mFromSave != 0; }
    // Whether the level to load is the one loaded now (known for a save once it was read).
    bool fLoadsLoadedLevel() const noexcept { return mSameLevel != 0; }
    const tLevelLoadInfo& fLevelLoadInfo() const noexcept { return mRecord; }
    // False while the network manager's session reports peers that are not ready.
    bool fNetworkReady() const;
    // The screen shown while the level loads: none until load screens come with the canvases.
    static constexpr const char* cLoadScreenDataStoreName = "class Gav::tLoadScreen";
    tLoadScreen* fLoadScreen() const noexcept { return nullptr; }

protected:
    void fUnloadCurrentLevel() override;
    void fLoadNextStep() override;
    bool fStepLoaded() override;
    void fOnPreStartLevel() override;
    void fOnPostStartLevel() override;
    void fOnFinished() override;
    bool fCanFinish() override { return fNetworkReady(); }
    bool fReadPendingLoadInfo() override;

private:
    void fFail();

    tGameApp& mGameApp;
    tLevelLoadInfo mRecord;
    Ekr::u32 mSameLevel = 0;
    Ekr::u32 mFromSave = 0;
    // The first of the application's phases that this load recorded.
    Ekr::u32 mFirstPhase = 0;
    Ekr::tResourcePtrArray mLoadList;
    Ekr::tSaveGameEntry mSave;
    std::unique_ptr<Ekr::tSaveGameReadRequest> mSaveRead;
    Ekr::u32 mSaveReadStarted = 0;
};
using tGameLevelLoadStatePtr = Ekr::tRefCounterPtr<tGameLevelLoadState>;

// The state in which a level runs: its begin starts the level's play, once.
class tGameplayState : public Ekr::tApplicationState
{
public:
    tGameplayState(tGameApp& app, Ekr::u32 firstPhase);
    void fBegin() override;

private:
    void fLogLoaded() const;

    tGameApp& mGameApp;
    Ekr::u32 mFirstPhase;
    Ekr::u32 mBegun = 0;
};
} // namespace Gav
