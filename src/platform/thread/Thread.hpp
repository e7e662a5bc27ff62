#pragma once

// Operating-system threads: started with a name of at most 15 characters, optionally pinned
// to processors before they run their first instruction, polled for whether they still run.
// Affinity masks name processors by bit (bit i is processor i) and are intersected with the
// processors this process may use; an empty intersection leaves the thread where it is.

#include <cstdint>

namespace Platform
{
using tThreadProcedure = std::uint32_t (*)(void* argument);

class tNativeThread;

// Starts the procedure on a new thread and returns its handle, or null when no thread could
// be made. A mask other than 0 and all ones pins the thread before it runs. `id` receives the
// new thread's id.
tNativeThread* fBeginThread(tThreadProcedure procedure, void* argument, const char* name, std::uint32_t mask,
                            std::uint32_t& id) noexcept;
// Makes the next `count` thread starts fail, as a system out of threads would (for tests).
void fInjectThreadStartFailures(std::uint32_t count) noexcept;
// Until the procedure has returned.
bool fIsThreadRunning(const tNativeThread* thread) noexcept;
// Gives the handle up; the thread itself runs on.
void fCloseThread(tNativeThread* thread) noexcept;
// Pins a thread to the mask's allowed processors; false when none of them is allowed.
bool fSetThreadAffinity(tNativeThread* thread, std::uint32_t mask) noexcept;
// The processors a thread may run on, as a mask (bits above 31 are not shown).
std::uint32_t fThreadAffinity(const tNativeThread* thread) noexcept;

// The processors this process may use, as a mask of the first 32; false when unknown.
bool fProcessAffinityMask(std::uint32_t& mask) noexcept;
// The number of processors this process may use; at least 1.
std::uint32_t fAllowedProcessorCount() noexcept;

std::uint32_t fCurrentThreadId() noexcept;
// Names the calling thread for debuggers and process listings: its first 15 characters (null
// names it "").
void fSetThreadName(const char* name) noexcept;
// The processor the calling thread runs on at this moment (it may move at any time); 0 when
// unknown.
std::uint32_t fCurrentProcessor() noexcept;
void fSleepMilliseconds(std::uint32_t milliseconds) noexcept;
void fSleepMicroseconds(std::uint64_t microseconds) noexcept;
void fYield() noexcept;

// Thread-local slots.
constexpr std::uint32_t cTlsOutOfIndexes = 0xFFFFFFFF;
std::uint32_t fTlsAlloc() noexcept;
bool fTlsFree(std::uint32_t slot) noexcept;
bool fTlsSetValue(std::uint32_t slot, void* value) noexcept;
void* fTlsGetValue(std::uint32_t slot) noexcept;
} // namespace Platform
