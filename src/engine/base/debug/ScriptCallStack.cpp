/*
 * Keeps the installed writer in one atomic pointer, shared by the whole process.
 */
#include "engine/base/debug/ScriptCallStack.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tScriptCallStackWriter> gScriptCallStackWriter{nullptr};
} // namespace

void fSetScriptCallStackWriter(tScriptCallStackWriter writer) noexcept
{
    gScriptCallStackWriter.store(writer, std::memory_order_release);
}

void fDumpScriptCallStack()
{
    // Loaded once for both test and call, so a removal in between cannot cause a call through
    // null.
    if (const tScriptCallStackWriter writer = gScriptCallStackWriter.load(std::memory_order_acquire))
    {
        writer();
    }
}
} // namespace Ekr
