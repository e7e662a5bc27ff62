/*
 * Keeps a process-wide mask and a fixed table of callbacks, and hands each message to the
 * callbacks in the order they were added. Formatted messages run from PrintMessage through
 * PrintMessageV to OutputMessage. The mask is a separate atomic that none of these three reads;
 * one lock guards the table and its count.
 */
#include "vorn/base/Output.hpp"

#include "vorn/base/FormatString.hpp"
#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/platform/Console.hpp"

#include <atomic>

namespace Vorn
{
namespace
{
std::atomic<U32> gOutputMask{OUTPUT_MASK_DEFAULT};

struct OutputEntry
{
    MessageOutput output;
    void* context;
};

constexpr U32 kMaxOutputs = 8;
// Slots 0 to gOutputCount - 1 are in use, without gaps.
OutputEntry gOutputs[kMaxOutputs];
U32 gOutputCount = 0;
RecursiveSpinLock gOutputLock;
} // namespace

U32 GetOutputMask() noexcept
{
    return gOutputMask.load(std::memory_order_acquire);
}

void SetOutputMask(U32 mask) noexcept
{
    gOutputMask.store(mask, std::memory_order_release);
}

bool IsOutputEnabled(U32 bits) noexcept
{
    return (GetOutputMask() & bits) != 0;
}

// An entry is the pair of function and context, so one function may be added again with another
// context.
bool AddMessageOutput(MessageOutput output, void* context) noexcept
{
    if (!output)
        return false;
    RecursiveSpinLock::Scope lock(gOutputLock);
    for (U32 i = 0; i < gOutputCount; ++i)
    {
        if (gOutputs[i].output == output && gOutputs[i].context == context)
            return false;
    }
    if (gOutputCount == kMaxOutputs)
        return false;
    gOutputs[gOutputCount++] = {output, context};
    return true;
}

bool RemoveMessageOutput(MessageOutput output, void* context) noexcept
{
    RecursiveSpinLock::Scope lock(gOutputLock);
    for (U32 i = 0; i < gOutputCount; ++i)
    {
        if (gOutputs[i].output == output && gOutputs[i].context == context)
        {
            // Closes the gap by shifting, which keeps the order of the remaining outputs.
            for (U32 j = i + 1; j < gOutputCount; ++j)
                gOutputs[j - 1] = gOutputs[j];
            --gOutputCount;
            return true;
        }
    }
    return false;
}

void OutputMessage(U32 category, const char* text) noexcept
{
    if (!text)
        return;
    RecursiveSpinLock::Scope lock(gOutputLock);
    if (gOutputCount == 0)
    {
        Platform::WriteStandardError(text);
        return;
    }
    // The count is read on each pass, so an output added by a running callback also gets this
    // message.
    for (U32 i = 0; i < gOutputCount; ++i)
        gOutputs[i].output(gOutputs[i].context, category, text);
}

void PrintMessageV(U32 category, const char* format, va_list args) noexcept
{
    // On the stack, so nested and concurrent prints do not share it. An output that wants the text
    // after its call returns must copy it.
    char buffer[1024];
    FormatStringV(buffer, sizeof(buffer), format, args);
    OutputMessage(category, buffer);
}

void PrintMessage(U32 category, const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    PrintMessageV(category, format, args);
    va_end(args);
}
} // namespace Vorn
