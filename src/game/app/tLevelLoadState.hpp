#pragma once

// The application state that changes the level: it leaves the old level, loads and spawns the
// new one and hands over to play, calling the application's level phases at fixed points. The
// load screens and fades come with the front-end screens; until then the phases run in one go.
// Each level that starts running is told in one log line: its map, the game time, the depot's
// resource count,
// the scene graph's entity count and the phases this load recorded.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/save/tSaveGameStorage.hpp"

#include <memory>

namespace Gav
{
class tGameApp;
class tLoadScreen;

class tLevelLoadState : public Ekr::tRefCounter
{
public:
    explicit tLevelLoadState(tGameApp& app) noexcept : mApp(app) {}
    // A load from a rewind save: the save is read from the storage first (over as many runs as
    // the read takes), and its level becomes the next one; a save that cannot be read, or is
    // refused, aborts the load.
    tLevelLoadState(tGameApp& app, const Ekr::tSaveGameEntry& save);
    ~tLevelLoadState() override;

    // Runs the phases in their order; nothing once aborted or finished.
    void fRun();
    bool fLoadsFromSave() const noexcept { return mSaveRead != nullptr; }
    bool fIsFinished() const noexcept { return mFinished != 0; }
    void fAbort() noexcept { mAborted = 1; }
    bool fIsAborted() const noexcept { return mAborted != 0; }
    // The screen shown while the level loads: none until load screens come with the front-end
    // screens.
    static constexpr const char* cLoadScreenDataStoreName = "class Gav::tLoadScreen";
    tLoadScreen* fLoadScreen() const noexcept { return mLoadScreen; }

private:
    void fLogLoaded(Ekr::u32 firstPhase) const;
    // Advances the read of the save; true once the save's level is the next level.
    bool fReadSave();

    tGameApp& mApp;
    Ekr::u32 mFinished = 0;
    Ekr::u32 mAborted = 0;
    Ekr::tSaveGameEntry mSave;
    std::unique_ptr<Ekr::tSaveGameReadRequest> mSaveRead;
    Ekr::u32 mSaveReadStarted = 0;
    tLoadScreen* mLoadScreen = nullptr;
};
using tLevelLoadStatePtr = Ekr::tRefCounterPtr<tLevelLoadState>;
} // namespace Gav
