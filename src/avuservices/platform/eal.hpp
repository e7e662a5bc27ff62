#pragma once

// The library's platform layer: every allocation, release, calendar reading and raw log line of
// AvuServices passes through these entry points. The default implementation forwards to the C
// runtime heap (or to hooks the host installs), to the C time functions and to standard error.

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace avuservices
{

// Memory categories come in pairs: one for allocating, one for releasing the same kind of block.
enum MemoryCategory : uint32_t
{
    ContainerAllocate = 1,
    ObjectAllocate = 2,
    ArrayAllocate = 3,
    ContainerFree = 4,
    ObjectFree = 5,
    ArrayFree = 6,
};

// The tag word every library allocation passes along (ignored by the default layer).
constexpr uint32_t kModuleWord = 0x40C00000u;

using EalAllocHook = void* (*)(size_t size, size_t alignment, const char* file, int line);
using EalFreeHook = void (*)(void* block, const char* file, int line);
// Where raw text goes (console output of the layer). Tests and hosts may redirect it.
using EalConsoleWriter = void (*)(const char* text);
// Calendar seconds since 1970; replaceable so that time-of-day prefixes are deterministic in tests.
using EalTimeSource = int64_t (*)();

// Null for a zero size, a zero alignment or one that is not a power of two, or when the heap (or
// the hook) has nothing. The category, tag words, tag text and last word are not passed on.
void* ealAllocAlignedTagged(size_t size, size_t alignment, uint32_t reserved, uint32_t module,
                            uint32_t category, const char* tag, const char* file, int line,
                            uint32_t last = 0) noexcept;
void* ealAllocAligned(size_t size, size_t alignment) noexcept;
void ealFree(void* block, uint32_t category, const char* file, int line) noexcept;
void ealFreeUntagged(void* block) noexcept;
bool ealIsPowerOfTwo(size_t value) noexcept;

// Both hooks are installed together, before the library starts any thread; null restores the heap.
void ealSetAllocationHooks(EalAllocHook alloc, EalFreeHook release) noexcept;

// Calendar time in seconds since 1970 UTC; also stored through `out` when it is not null.
int64_t ealTime(int64_t* out) noexcept;
int ealGmtimeS(std::tm* out, const int64_t* time) noexcept;
int ealLocaltimeS(std::tm* out, const int64_t* time) noexcept;
void ealSetTimeSource(EalTimeSource source) noexcept;

// Raw log sink: writes the text (one write per call) through the console writer; nothing for null.
void ealLogOutput(uint32_t module, int level, const char* text, const char* channel, int extra) noexcept;
void ealSetConsoleWriter(EalConsoleWriter writer) noexcept;

// Start-up counters of the default implementation; the banner is printed once per process.
bool ealWarnDefaultImplementation() noexcept;
void ealEndDefaultImplementation() noexcept;
bool ealBeginUse() noexcept;
void ealEndUse() noexcept;
int32_t ealDefaultImplementationUseCount() noexcept;
int32_t ealUseCount() noexcept;

} // namespace avuservices
