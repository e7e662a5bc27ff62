#pragma once

// The game's network manager over the networking library: it owns the library's core, pumps it
// once a frame and stops it at shutdown. Sessions, lobbies and the game's messages come later:
// until then it is never in a session.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace nimbral
{
class Core;
}

namespace Gav
{
class tOZMNetwork : public Ekr::tRefCounter
{
public:
    // How long the shutdown waits for the library to confirm that it stopped.
    static constexpr Ekr::u32 cShutdownWaitMs = 5000;

    // Creates and starts the core (its network thread runs from then on).
    tOZMNetwork();
    ~tOZMNetwork() override;
    tOZMNetwork(const tOZMNetwork&) = delete;
    tOZMNetwork& operator=(const tOZMNetwork&) = delete;

    // Once a frame: delivers what the network thread posted.
    void fTick(Ekr::f32 frameTime);
    // Leaves the session and waits, at most `cShutdownWaitMs`, for the library to confirm that
    // it stopped; true when it did. The core is gone afterwards either way.
    bool fShutdown();

    bool fIsStarted() const noexcept;
    bool fInSession() const noexcept { return false; }
    bool fIsConnected() const noexcept { return false; }
    // Whether this machine hosts the game session: outside a session the game is its own.
    bool fIsGameSessionHost() const noexcept { return !fInSession(); }
    // The session state (0 while in none) and whether the game is played online.
    Ekr::u32 fState() const noexcept { return 0; }
    // The kind of session the lobby runs (4 for the one whose lobby is the first record); 0
    // while in none.
    Ekr::u32 fSessionMode() const noexcept { return 0; }
    bool fIsOnline() const noexcept { return false; }
    // Networking is switched on once, by the UI before an online game; leaving an online game
    // leaves its session (none yet).
    void fEnableNetworking() noexcept { mNetworkingEnabled = 1; }
    bool fNetworkingEnabled() const noexcept { return mNetworkingEnabled != 0; }
    void fLeaveOnlineGame() noexcept { ++mOnlineGamesLeft; }
    // Leaves the session for the front end; false when there is no session to leave, and the
    // caller goes back to the front end itself.
    bool fLeaveToFrontEnd() noexcept
    {
        if (!fInSession())
        {
            return false;
        }
        fLeaveOnlineGame();
        return true;
    }
    // Who hears whom in the session's voice chat (no session: the last request is kept).
    void fSetupVoiceRelations(Ekr::s32 a, Ekr::s32 b) noexcept
    {
        mVoiceRelations[0] = a;
        mVoiceRelations[1] = b;
        ++mVoiceRelationRequests;
    }
    // The level's match ended. In a session the manager would send its state, tell its session
    // and start the lobby's return countdown; outside one (always, yet) there is nothing to do
    // but count the notice.
    void fOnMatchEnded() noexcept { ++mMatchEndNotices; }
    // Starts the game the lobby chose; false while the lobby is not ready, which outside a
    // session (always, yet) it never is. The requests are counted.
    bool fStartGame() noexcept
    {
        ++mGameStartRequests;
        return false;
    }
    Ekr::u32 fGameStartRequests() const noexcept { return mGameStartRequests; }
    Ekr::u32 fMatchEndNotices() const noexcept { return mMatchEndNotices; }
    const Ekr::s32* fVoiceRelations() const noexcept { return mVoiceRelations; }
    Ekr::u32 fVoiceRelationRequests() const noexcept { return mVoiceRelationRequests; }
    Ekr::u32 fOnlineGamesLeft() const noexcept { return mOnlineGamesLeft; }
    Ekr::u32 fTicks() const noexcept { return mTicks; }

private:
    nimbral::Core* mCore = nullptr;
    Ekr::u32 mTicks = 0;
    Ekr::u32 mNetworkingEnabled = 0;
    Ekr::u32 mOnlineGamesLeft = 0;
    Ekr::s32 mVoiceRelations[2] = {0, 0};
    Ekr::u32 mVoiceRelationRequests = 0;
    Ekr::u32 mMatchEndNotices = 0;
    Ekr::u32 mGameStartRequests = 0;
};
using tOZMNetworkPtr = Ekr::tRefCounterPtr<tOZMNetwork>;
} // namespace Gav
