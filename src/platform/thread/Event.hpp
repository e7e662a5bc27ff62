#pragma once

// Events that threads wait on: manual-reset events stay set until they are reset; auto-reset
// events let one waiter through and reset themselves. A thread may wait for any or for all of
// up to 16 events at once; waiting for all takes them all in one step.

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
} // namespace Platform
