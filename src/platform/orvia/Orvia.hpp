#pragma once

// The publisher's platform client as the game reaches it: its event pump, its overlay with the
// overlapped operation that reports the overlay's outcome, the signed-in user's account id and
// ticket, the refresh of the platform's actions and the end of the game's use of it.
//
// No platform client runs on Linux. This stand-in is a scripted client, not running unless a
// test configures it or the process starts with GAVROLT_ORVIA_ACCOUNT_ID set (the account id;
// GAVROLT_ORVIA_TICKET then gives the ticket): it hands out the account id and ticket it was
// given, queues the events it was told to, completes an overlay after a chosen number of pumps
// with a chosen result and fails pumps on request. A call made while it is not running fails, as the real
// library's would. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Orvia
{
// One event: its type in the first word; the second word carries nothing the game reads.
struct tEvent
{
    std::uint32_t mType = 0;
    std::uint32_t mData = 0;
};

// The state of one overlapped operation, filled by the client; zeroed by the caller before use.
struct tOverlapped
{
    std::uint32_t mWords[4] = {};
};

// Whether the platform client was started for this process (the stand-in: whether it was
// configured to run).
bool fStart() noexcept;
// Non-zero (true) while the connection to the client is healthy.
bool fUpdate() noexcept;
// True when an event was written into `event`; false when none waits.
bool fGetNextEvent(tEvent& event) noexcept;
// True when the overlay of that section was opened; its outcome arrives through `operation`.
bool fShowOverlay(std::uint32_t section, tOverlapped& operation) noexcept;
// True once the operation has finished; it advances only with `fUpdate` calls.
bool fHasOverlappedOperationCompleted(const tOverlapped& operation) noexcept;
// True when the finished operation's result is available; the result is 0 on success.
bool fGetOverlappedOperationResult(const tOverlapped& operation, std::uint32_t& result) noexcept;
// The signed-in account id and ticket as zero-terminated UTF-8 texts owned by the client
// (valid until the next call that changes the client); empty while not running.
const char* fAccountIdUtf8() noexcept;
const char* fTicketUtf8() noexcept;
// Asks the client to refresh the player's actions; its answer (1 when asked, 0 when not running).
std::int32_t fRefreshActions() noexcept;
// Ends the process's use of the client.
void fQuit() noexcept;

namespace Test
{
struct tSettings
{
    bool mRunning = false;
    std::string mAccountId;
    std::string mTicket;
    // Pumps an overlay takes to complete once shown, and the result it completes with.
    std::uint32_t mOverlayPumps = 1;
    std::uint32_t mOverlayResult = 0;
    // The overlay refuses to open; its finished result is unavailable.
    bool mOverlayRefused = false;
    bool mOverlayResultUnavailable = false;
};

// What the client was asked, in counts and sections.
struct tCalls
{
    std::uint32_t mStarts = 0;
    std::uint32_t mUpdates = 0;
    std::uint32_t mQuits = 0;
    std::uint32_t mRefreshes = 0;
    std::uint32_t mTicketReads = 0;
    std::vector<std::uint32_t> mOverlaySections;
};

// Replaces the settings and forgets every queued event, failure, operation and call.
void fConfigure(const tSettings& settings);
// The events the next pumps hand out, in order.
void fQueueEvent(std::uint32_t type);
// The next `count` pumps fail.
void fFailUpdates(std::uint32_t count);
const tCalls& fCalls() noexcept;
} // namespace Test
} // namespace Platform::Orvia
