#pragma once

// Events that threads wait on: manual-reset events stay set until they are reset; auto-reset
// events let one waiter through and reset themselves. A thread may wait for any or for all of
// up to 16 events at once; waiting for all takes them all in one step.

#include <atomic>
#include <cstdint>

namespace Platform
{
class tNativeEvent;

constexpr std::uint32_t cMaxWaitEvents = 16;
constexpr std::uint32_t cWaitFailed = 0xFFFFFFFF;
constexpr std::uint32_t cWaitTimeout = 0x102;
constexpr std::uint32_t cInfinite = 0xFFFFFFFF;

tNativeEvent* fCreateEvent(bool initialState, bool manualReset) noexcept;
void fDestroyEvent(tNativeEvent* event) noexcept;
void fSetEvent(tNativeEvent* event) noexcept;
void fResetEvent(tNativeEvent* event) noexcept;
// Returns the index of the event that let the thread through (0 when waiting for all),
// cWaitTimeout when the milliseconds ran out first (cInfinite: never), or cWaitFailed for no
// events or more than 16.
std::uint32_t fWaitForEvents(tNativeEvent* const* events, std::uint32_t count, bool waitAll,
                             std::uint32_t timeoutMs = cInfinite) noexcept;

// Waiting on a word of memory, as threads of one process do where a whole event would cost more:
// sleeps while `word` holds `expected`, at most `timeoutMs` (cInfinite: no limit). It may also
// return early for no reason, so a caller looks at the word again. False only when the time ran
// out.
bool fWaitOnWord(const std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 std::uint32_t timeoutMs = cInfinite) noexcept;
// Wakes one or all threads sleeping on the word.
void fWakeWord(const std::atomic<std::uint32_t>& word, bool all) noexcept;
} // namespace Platform
