#include "vorn/memory/Allocation.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/platform/Memory.hpp"

namespace Vorn
{
void ContainerAssert(bool condition, const char* text) noexcept
{
    if (condition || !text || !IsOutputEnabled(OUTPUT_CRITICAL))
        return;
    PrintMessage(CATEGORY_CRITICAL, "[Vorn::VornNoMemContainerInterface] CRITICAL: Container Assert: %s\n",
                 text);
}

const char* SafePointerText(const char* pointer) noexcept
{
    if (!pointer)
        return "<NULL>";
    // The first four bytes are tried, read through the system so that a bad pointer cannot fault.
    return Platform::IsReadable(pointer, 4) ? pointer : "<Bad Pointer>";
}
} // namespace Vorn
