#pragma once

// The game's bridge to the publisher's platform client: the running flag, the event pump (every
// "Orvia_Operation_UpdateFrequency" seconds of frame time), the overlay, the signed-in account
// id with its binding to the primary player's profile, the refresh of the platform's actions and
// the quit. Every operation answers a fixed neutral value while the client is not running; a
// failed pump ends the client's use for the rest of the process (there is no reconnection).
//
// The primary player, its profile and the system menu's dialogs live above this layer: the
// application reaches them through the hooks it installs (none: no primary player). Main thread
// only.

#include "engine/base/text/tStringPtr.hpp"
#include "game/services/tService.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace Gav::Online
{
// Event type of the platform client that announces changed rewards.
inline constexpr std::uint32_t cOrviaRewardsChangedEvent = 40000;
// The overlay's answers.
inline constexpr std::uint32_t cOrviaOverlaySucceeded = 0;
inline constexpr std::uint32_t cOrviaOverlayFailed = 3;

// What the bridge needs of the application: its primary player. Without the application there
// is no primary player (no profile, no system menu), so nothing is asked and nothing shown.
class tOrviaServices : public tService<tOrviaServices>
{
public:
    virtual ~tOrviaServices() = default;

    // Event 40000: the primary player requests its rewards again.
    virtual void fRequestPrimaryRewards() {}
    // Queues the system menu's dialog for the primary player with the localised texts of the
    // two keys and the dialog kind.
    virtual void fQueueFailureDialog(const char* /*headerKey*/, const char* /*messageKey*/, std::uint32_t /*kind*/)
    {
    }
    // The primary player's profile: false when there is none; else its stored platform account
    // id (empty when unbound).
    virtual bool fProfileAccountId(std::string& /*accountId*/) { return false; }
    // Stores the account id in the primary player's profile.
    virtual void fBindProfileAccountId(std::string_view /*accountId*/) {}
};

// Raises the running flag when the platform client has been started (application start-up).
bool fStartOrvia() noexcept;
bool fOrviaIsRunning() noexcept;
// Once a frame with the frame time in seconds; pumps at once on the first call, then once
// "Orvia_Operation_UpdateFrequency" seconds of frame time have passed since the last pump.
void fUpdateOrviaEvents(float frameTime) noexcept;
// Opens the overlay (section 7 for a named item, 0 for none; the name itself is not passed) and
// pumps the client until the overlay's operation has finished: 0 when it succeeded, 3 otherwise.
std::uint32_t fShowOrviaOverlay(const Ekr::tStringPtr& item);
std::uint32_t fShowOrviaOverlay();
// The signed-in account id; empty while not running.
std::string fOrviaAccountId();
// Whether the text is the signed-in account id (true while not running; false with
// "Orvia_MatchFail" on).
bool fOrviaAccountMatches(std::string_view accountId);
// Whether the primary player's profile belongs to the signed-in account, binding an unbound
// profile to it first.
bool fBindProfileOrviaAccount();
// The client's answer to a refresh of the player's actions; 0 while not running.
std::int32_t fRefreshOrviaActions() noexcept;
// The signed-in user's ticket, for a login that passes it on at once; empty while not running.
std::string fOrviaTicket();
void fOrviaQuit() noexcept;

// How often the game pumped and quit the client, for tests.
struct tOrviaRecord
{
    unsigned mPumps = 0;
    unsigned mQuits = 0;
};
tOrviaRecord fOrviaRecord() noexcept;
// Forgets the record, the running flag and the pump's accumulator.
void fResetOrviaRecord() noexcept;
} // namespace Gav::Online
