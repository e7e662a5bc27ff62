#pragma once

// The application state that changes the level: it leaves the old level, loads and spawns the
// new one and hands over to play, calling the application's level phases at fixed points. The
// load screens and fades come with the front-end screens; until then the phases run in one go.
// Each level that starts running is told in one log line: its map, the game time, the depot's
// resource count,
// the scene graph's entity count and the phases this load recorded.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tGameApp;

class tLevelLoadState : public Ekr::tRefCounter
{
public:
    explicit tLevelLoadState(tGameApp& app) noexcept : mApp(app) {}

    // Runs the phases in their order; nothing once aborted or finished.
    void fRun();
    bool fIsFinished() const noexcept { return mFinished != 0; }
    void fAbort() noexcept { mAborted = 1; }
    bool fIsAborted() const noexcept { return mAborted != 0; }

private:
    void fLogLoaded(Ekr::u32 firstPhase) const;

    tGameApp& mApp;
    Ekr::u32 mFinished = 0;
    Ekr::u32 mAborted = 0;
};
using tLevelLoadStatePtr = Ekr::tRefCounterPtr<tLevelLoadState>;
} // namespace Gav
