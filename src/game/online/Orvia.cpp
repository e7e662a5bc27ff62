/*
 * Connects the game to the Orvia client through one shared bridge that remembers whether the
 * client runs and when it was last pumped. fStartOrvia opens it, fUpdateOrviaEvents then pumps it
 * at intervals and turns reward events into requests to tOrviaServices. A failed pump or a quit
 * marks the bridge as stopped. While stopped, the account checks pass, the text getters return
 * empty strings and the overlay reports failure.
 */
#include "game/online/Orvia.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "platform/orvia/Orvia.hpp"

namespace Gav::Online
{
namespace
{
// Despite the name this is an interval: a larger value means fewer pumps.
Ekr::tDevVarFloat gUpdateFrequency("Orvia_Operation_UpdateFrequency", 5.0f);
Ekr::tDevVarBool gMatchFail("Orvia_MatchFail", false);

// Main thread only.
struct tBridge
{
    tOrviaRecord mRecord;
    bool mRunning = false;
    bool mPumped = false;
    float mAccumulator = 0.0f;
};

tBridge& fBridge() noexcept
{
    // Never deleted, so the bridge stays valid even for calls made during static destruction.
    static auto* bridge = new tBridge;
    return *bridge;
}

void fShowOrviaFailureDialog(const char* messageKey)
{
    tOrviaServices::fGet().fQueueFailureDialog("Orvia_OpenFailure_Header", messageKey, 1);
}
} // namespace

bool fStartOrvia() noexcept
{
    tBridge& bridge = fBridge();
    bridge.mRunning = Platform::Orvia::fStart();
    // The next update pumps at once after a restart; the record's counts carry on.
    bridge.mPumped = false;
    bridge.mAccumulator = 0.0f;
    return bridge.mRunning;
}

bool fOrviaIsRunning() noexcept
{
    return fBridge().mRunning;
}

void fUpdateOrviaEvents(float frameTime) noexcept
{
    tBridge& bridge = fBridge();
    ++bridge.mRecord.mPumps;
    if (!bridge.mRunning)
    {
        return;
    }
    if (!bridge.mPumped)
    {
        bridge.mPumped = true;
        // Starting from a full interval makes the first update pump immediately. After that, with
        // an interval of 5, frame times of 0.5 reach the next pump on the tenth call.
        bridge.mAccumulator = gUpdateFrequency.mValue;
    }
    bridge.mAccumulator += frameTime;
    if (bridge.mAccumulator < gUpdateFrequency.mValue)
    {
        return;
    }
    if (!Platform::Orvia::fUpdate())
    {
        // Later updates now return early, so the failure dialog is queued once per start.
        bridge.mRunning = false;
        fShowOrviaFailureDialog("Orvia_UpdateFailure_Msg");
    }
    // The events already waiting are drained even after a failed pump. The client hands out a
    // finite queue; the bound keeps a client that never stops answering from holding the frame.
    Platform::Orvia::tEvent event;
    // The bound is tested first, so at 1024 no further event is taken out and lost.
    for (unsigned taken = 0; taken < 1024 && Platform::Orvia::fGetNextEvent(event); ++taken)
    {
        if (event.mType == cOrviaRewardsChangedEvent)
        {
            tOrviaServices::fGet().fRequestPrimaryRewards();
        }
    }
    // Time beyond the interval is dropped, not carried over: a total of 5.2 also restarts from 0.
    bridge.mAccumulator = 0.0f;
}

std::uint32_t fShowOrviaOverlay(const Ekr::tStringPtr& item)
{
    if (!fBridge().mRunning)
    {
        return cOrviaOverlayFailed;
    }
    Platform::Orvia::tOverlapped operation;
    if (!Platform::Orvia::fShowOverlay(item.fEmpty() ? 0u : 7u, operation))
    {
        return cOrviaOverlayFailed;
    }
    // No time limit: the overlay is the player's, and the client's pump is what moves it on.
    while (!Platform::Orvia::fHasOverlappedOperationCompleted(operation))
    {
        // Pumps the client directly, so the update interval does not slow the wait and waiting
        // events stay queued for fUpdateOrviaEvents.
        Platform::Orvia::fUpdate();
    }
    std::uint32_t result = 0;
    if (!Platform::Orvia::fGetOverlappedOperationResult(operation, result))
    {
        return cOrviaOverlayFailed;
    }
    return result == 0 ? cOrviaOverlaySucceeded : cOrviaOverlayFailed;
}

std::uint32_t fShowOrviaOverlay()
{
    return fShowOrviaOverlay(Ekr::tStringPtr());
}

std::string fOrviaAccountId()
{
    return fBridge().mRunning ? std::string(Platform::Orvia::fAccountIdUtf8()) : std::string();
}

bool fOrviaAccountMatches(std::string_view accountId)
{
    if (!fBridge().mRunning)
    {
        return true;
    }
    return !gMatchFail && accountId == fOrviaAccountId();
}

bool fBindProfileOrviaAccount()
{
    tOrviaServices& services = tOrviaServices::fGet();
    std::string stored;
    if (!fBridge().mRunning || !services.fProfileAccountId(stored))
    {
        return true;
    }
    const std::string current = fOrviaAccountId();
    // A profile without an account takes the current one, and this comes before the gMatchFail
    // test, so a first binding succeeds even with that switch on.
    if (stored.empty())
    {
        services.fBindProfileAccountId(current);
        return true;
    }
    return stored == current && !gMatchFail;
}

std::int32_t fRefreshOrviaActions() noexcept
{
    return fBridge().mRunning ? Platform::Orvia::fRefreshActions() : 0;
}

std::string fOrviaTicket()
{
    return fBridge().mRunning ? std::string(Platform::Orvia::fTicketUtf8()) : std::string();
}

void fOrviaQuit() noexcept
{
    tBridge& bridge = fBridge();
    ++bridge.mRecord.mQuits;
    if (bridge.mRunning)
    {
        Platform::Orvia::fQuit();
        bridge.mRunning = false;
    }
}

tOrviaRecord fOrviaRecord() noexcept
{
    return fBridge().mRecord;
}

void fResetOrviaRecord() noexcept
{
    tBridge& bridge = fBridge();
    // Replaces the whole bridge, so the running flag and pump timing are cleared with the counts,
    // and fStartOrvia has to run again before other calls reach the client.
    bridge = tBridge();
}
} // namespace Gav::Online
