#pragma once

// The game's level switch: the engine's load-level machine with the game's steps. The old level
// leaves when loading begins; the new one loads over frames in three steps (the resources the
// application keeps; the level's wave-list table; the environment scene, the UI movies with
// the level's extras outside the front end, and the map), starts once they are in, and play
// begins in the gameplay state once the network's peers are ready. A map that does not load
// still ends its step: the machine finishes without a level and the game goes back to the
// front end. Each level that starts running is told in one log line: its map, the game time,
// the depot's resource count, the scene graph's entity count and the phases this load recorded.

#include "engine/app/tApplicationState.hpp"
#include "engine/app/tLoadLevelState.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/save/tSaveGameStorage.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Gav
{
class tGameApp;

class tGameLevelLoadState : public Ekr::tLoadLevelState
{
public:
    static constexpr Ekr::u32 cLoadSteps = 3;
    // The sound the global source plays when a switch begins.
    static constexpr Ekr::u32 cEnterSoundEvent = 0x477900c7;

    // A load of the application's next level, behind the load screen its record names; the
    // resources loaded now are held across the switch when it is the same level again.
    explicit tGameLevelLoadState(tGameApp& app);
    // A load from a rewind save: the save is read from the storage first (over as many frames
    // as the read takes), and its level becomes the next one; a save that cannot be read, or
    // is refused, aborts the load.
    tGameLevelLoadState(tGameApp& app, const Ekr::tSaveGameEntry& save);
    // A load from a rewind save's bytes held already (a replay of a level its recording loaded
    // from one), its match having played that many seconds before; refused bytes abort it.
    tGameLevelLoadState(tGameApp& app, std::vector<Ekr::u8> save, Ekr::f32 matchTimeBefore);
    ~tGameLevelLoadState() override;

    bool fLoadsFromSave() const noexcept { return mFromSave != 0; }
    // Whether the level to load is the one loaded now (known for a save once it was read).
    bool fLoadsLoadedLevel() const noexcept { return mSameLevel != 0; }
    const tLevelLoadInfo& fLevelLoadInfo() const noexcept { return mRecord; }
    // False while the network manager's session reports peers that are not ready.
    bool fNetworkReady() const;
    // The load screen's frame; a spawned level stands still while the other machines' are not
    // there yet.
    void fTick() override;
    static constexpr const char* cLoadScreenDataStoreName = Ekr::Gui::tLoadScreen::cDataStoreName;

protected:
    void fUnloadCurrentLevel() override;
    void fLoadNextStep() override;
    void fOnPreStartLevel() override;
    void fSpawnLevel(const Ekr::tResourcePtr& level) override;
    void fOnPostStartLevel() override;
    void fOnFinished() override;
    bool fCanFinish() override { return fNetworkReady() && Ekr::tLoadLevelState::fCanFinish(); }
    bool fReadPendingLoadInfo() override;

private:
    void fFail();
    void fForget();
    void fPlayEnterSound();
    // "load screen PATH with its canvas, states 0, 1, 2, 3" (or "without a canvas").
    std::string fDescribeLoadScreen() const;
    // Stops the simulation while this machine's level is there and the session's other machines
    // have not reported theirs, and lets it run again once they have (or the session is gone):
    // no machine's match starts ahead of another's, however long a machine takes to load.
    void fHoldForOtherMachines();

    tGameApp& mGameApp;
    tLevelLoadInfo mRecord;
    Ekr::u32 mSameLevel = 0;
    Ekr::u32 mFromSave = 0;
    // The first of the application's phases that this load recorded.
    Ekr::u32 mFirstPhase = 0;
    Ekr::tSaveGameEntry mSave;
    std::unique_ptr<Ekr::tSaveGameReadRequest> mSaveRead;
    Ekr::u32 mSaveReadStarted = 0;
    // The save's bytes once they are there (read, or given), and the match's seconds before it.
    std::vector<Ekr::u8> mSaveBytes;
    Ekr::f32 mMatchTimeBefore = 0.0f;
    Ekr::u32 mLevelSpawned = 0;
    Ekr::u32 mHeld = 0;
};
using tGameLevelLoadStatePtr = Ekr::tRefCounterPtr<tGameLevelLoadState>;

// The state in which a level runs: its begin starts the level's play, once.
class tGameplayState : public Ekr::tApplicationState
{
public:
    // `loadScreen` tells, for the level's log line, how the load screen went.
    tGameplayState(tGameApp& app, Ekr::u32 firstPhase, std::string loadScreen = "no load screen");
    void fBegin() override;

private:
    void fLogLoaded() const;

    tGameApp& mGameApp;
    Ekr::u32 mFirstPhase;
    std::string mLoadScreen;
    Ekr::u32 mBegun = 0;
};
} // namespace Gav
