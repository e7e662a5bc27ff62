/*
 * Records return addresses in a fixed array and turns single addresses into text. Partial copies
 * go through one private routine, whose callers keep the range inside the source. Symbols come
 * from the platform layer, and an address without one still gets a printable form.
 */
#include "engine/base/debug/tCallStack.hpp"

#include "platform/debug/StackTrace.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace Ekr
{
void tCallStack::fCapture(u32 depth) noexcept
{
    std::fill(std::begin(mFrames), std::end(mFrames), 0);
    mCount = 0;
    if (depth != 0)
    {
        mCount =
            static_cast<u32>(Platform::fCaptureStackBackTrace(mFrames, std::min(depth, cMaxFrames))) & 0xFFFF;
    }
}

// The source must be a different stack, since the frames here are zeroed before it is read. The
// range is not checked; both callers limit it to the source's mCount.
void tCallStack::fCopyFrom(const tCallStack& source, u32 first, u32 count) noexcept
{
    std::fill(std::begin(mFrames), std::end(mFrames), 0);
    std::copy_n(source.mFrames + first, count, mFrames);
    mCount = count;
}

void tCallStack::fCopyFirst(tCallStack& target, u32 n) const noexcept
{
    target.fCopyFrom(*this, 0, std::min(n, mCount));
}

void tCallStack::fCopyLast(tCallStack& target, u32 n) const noexcept
{
    const u32 count = std::min(n, mCount);
    // With 10 frames and n = 4 this copies frames 6 to 9, the outermost ones, in their old order.
    target.fCopyFrom(*this, mCount - count, count);
}

std::span<const std::uintptr_t> tCallStack::fRange(u32 n) const noexcept
{
    if (mCount == 0)
    {
        return {};
    }
    // The span points into mFrames, so it must not outlive the stack, and a new capture changes
    // what it shows.
    return {mFrames, std::min(n, mCount)};
}

std::string_view tCallStackSymbol::fFileLeaf() const noexcept
{
    if (mFileName.empty())
    {
        return "unknown";
    }
    const std::size_t separator = mFileName.find_last_of("/\\");
    return std::string_view(mFileName).substr(separator == std::string::npos ? 0 : separator + 1);
}

std::string_view tCallStackSymbol::fDisplayName() const noexcept
{
    if (mSymbol.empty())
    {
        return "<unknown>";
    }
    const std::string_view name = mSymbol;
    return name.starts_with("Ekr::") ? name.substr(5) : name;
}

bool fDescribeCodeAddress(u64 address, tCallStackSymbol& symbol, u64& moduleBase)
{
    Platform::tAddressSymbol found;
    const bool named = Platform::fSymbolFromAddress(static_cast<std::uintptr_t>(address), found);
    // Passed on before the name is tested, so an address without a symbol can still report its
    // image.
    moduleBase = found.mModuleBase;
    if (named)
    {
        symbol.mSymbol = found.mName;
        return true;
    }
    // Formatted with the C library: this serves the fatal-error handler, which sits below the
    // text builders.
    char text[42];
    // 0x1234 becomes "0x00001234"; the longest result, with 16 digits, takes 19 characters
    // including the terminator.
    std::snprintf(text, sizeof(text), "0x%08" PRIX64, address);
    symbol.mSymbol = text;
    return false;
}
} // namespace Ekr
