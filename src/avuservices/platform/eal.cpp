/*
 * Serves allocation, time and console requests through process-wide atomics, where a null function
 * pointer selects the C runtime or standard error. Pointers are stored with release and loaded
 * with acquire, so a thread that calls through one also sees what its installer wrote beforehand.
 * Both allocation entry points meet in one helper and the untagged release goes through the tagged
 * one, so a block has to be released under the same hook setting it was allocated under.
 */
#include "avuservices/platform/eal.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace avuservices
{
namespace
{

std::atomic<EalAllocHook> s_allocHook{nullptr};
std::atomic<EalFreeHook> s_freeHook{nullptr};
std::atomic<EalTimeSource> s_timeSource{nullptr};
std::atomic<EalConsoleWriter> s_consoleWriter{nullptr};
std::atomic<int32_t> s_defaultUseCount{0};
std::atomic<int32_t> s_useCount{0};
std::atomic<bool> s_bannerPrinted{false};

// One write() per text, so that lines from several threads never interleave inside a line.
void writeToStandardError(const char* text)
{
    size_t left = std::strlen(text);
    // write may take only part of the text, so the loop resumes at the first unwritten byte; a
    // result of zero or less drops the rest.
    while (left > 0)
    {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void writeConsole(const char* text)
{
    const EalConsoleWriter writer = s_consoleWriter.load(std::memory_order_acquire);
    if (writer)
        writer(text);
    else
        writeToStandardError(text);
}

std::string makeBanner()
{
    const std::string full(104, '!');
    // 2 + 100 + 2 characters match the 104 of the full line.
    const std::string blank = "!!" + std::string(100, ' ') + "!!";
    const std::string text =
        "!!  THIS EAL IMPLEMENTATION DOES NOT HAVE ANY OPTIMIZATION AND SHOULD NOT BE SHIPPED IN "
        "RETAIL GAMES  !!";
    return full + "\n" + blank + "\n" + text + "\n" + blank + "\n" + full + "\n";
}

} // namespace

bool ealIsPowerOfTwo(size_t value) noexcept
{
    // A power of two has one set bit, which subtracting 1 clears: 8 & 7 is 0, but 12 & 11 is 8.
    // Zero would pass that test too, hence the separate check.
    return value != 0 && (value & (value - 1)) == 0;
}

static void* allocate(size_t size, size_t alignment, const char* file, int line) noexcept
{
    // Checked before the hook is consulted, so a hook never receives a zero size or an invalid
    // alignment.
    if (size == 0 || !ealIsPowerOfTwo(alignment))
        return nullptr;
    if (const EalAllocHook hook = s_allocHook.load(std::memory_order_acquire))
        return hook(size, alignment, file, line);
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // malloc only promises the fundamental alignment; larger ones get an aligned block.
    const size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    // aligned_alloc expects a multiple of the alignment: 100 bytes at 64 become (100 + 63) & ~63 =
    // 128.
    return std::aligned_alloc(alignment, rounded);
}

void* ealAllocAlignedTagged(size_t size, size_t alignment, uint32_t, uint32_t, uint32_t, const char*,
                            const char* file, int line, uint32_t) noexcept
{
    return allocate(size, alignment, file, line);
}

void* ealAllocAligned(size_t size, size_t alignment) noexcept
{
    return allocate(size, alignment, nullptr, 0);
}

void ealFree(void* block, uint32_t, const char* file, int line) noexcept
{
    if (!block)
        return;
    if (const EalFreeHook hook = s_freeHook.load(std::memory_order_acquire))
        hook(block, file, line);
    else
        std::free(block);
}

void ealFreeUntagged(void* block) noexcept
{
    ealFree(block, ObjectFree, nullptr, 0);
}

void ealSetAllocationHooks(EalAllocHook alloc, EalFreeHook release) noexcept
{
    // These are two separate stores: a thread running between them could pair the new allocator
    // with the old release.
    s_allocHook.store(alloc, std::memory_order_release);
    s_freeHook.store(release, std::memory_order_release);
}

int64_t ealTime(int64_t* out) noexcept
{
    const EalTimeSource source = s_timeSource.load(std::memory_order_acquire);
    const int64_t now = source ? source() : static_cast<int64_t>(std::time(nullptr));
    if (out)
        *out = now;
    return now;
}

int ealGmtimeS(std::tm* out, const int64_t* time) noexcept
{
    const std::time_t value = static_cast<std::time_t>(*time);
    // The reentrant form fills the caller's structure instead of shared storage; a null result,
    // for a year that does not fit, becomes the nonzero answer.
    return gmtime_r(&value, out) ? 0 : 22;
}

int ealLocaltimeS(std::tm* out, const int64_t* time) noexcept
{
    const std::time_t value = static_cast<std::time_t>(*time);
    return localtime_r(&value, out) ? 0 : 22;
}

void ealSetTimeSource(EalTimeSource source) noexcept
{
    s_timeSource.store(source, std::memory_order_release);
}

void ealLogOutput(uint32_t, int, const char* text, const char*, int) noexcept
{
    if (text)
        writeConsole(text);
}

void ealSetConsoleWriter(EalConsoleWriter writer) noexcept
{
    s_consoleWriter.store(writer, std::memory_order_release);
}

bool ealWarnDefaultImplementation() noexcept
{
    s_defaultUseCount.fetch_add(1);
    // exchange returns the previous value, so of several simultaneous first callers just one sees
    // false and prints.
    if (!s_bannerPrinted.exchange(true))
        writeConsole(makeBanner().c_str());
    return true;
}

void ealEndDefaultImplementation() noexcept
{
    s_defaultUseCount.fetch_sub(1);
}

bool ealBeginUse() noexcept
{
    s_useCount.fetch_add(1);
    return true;
}

void ealEndUse() noexcept
{
    s_useCount.fetch_sub(1);
}

int32_t ealDefaultImplementationUseCount() noexcept
{
    return s_defaultUseCount.load();
}

int32_t ealUseCount() noexcept
{
    return s_useCount.load();
}

} // namespace avuservices
