/*
 * Serves blocks from the C runtime's malloc, realloc and free, and turns a refused request into a
 * fatal error. Both allocating paths end in fOutOfMemory, which composes one message from the
 * heap's name, the requested size and those parts of the stamp that are set. Nothing is recorded
 * per block, so freeing needs only the pointer.
 */
#include "engine/base/memory/tMallocHeap.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/text/tFixedString.hpp"

#include <cstdlib>

namespace Ekr
{
void* tMallocHeap::fDoAlloc(u32 size, const tAllocStamp& stamp)
{
    void* block = std::malloc(size);
    if (block == nullptr)
    {
        fOutOfMemory("fAlloc", size, stamp);
    }
    return block;
}

void* tMallocHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    if (size == 0)
    {
        // The runtime frees the block and answers null, which is no failure.
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, size);
    // A refused realloc leaves the old block allocated and unchanged, so the caller still owns it;
    // after the null for size 0 the block is gone.
    if (moved == nullptr)
    {
        fOutOfMemory("fAlloc", size, stamp);
    }
    return moved;
}

void tMallocHeap::fDoFree(void* block)
{
    std::free(block);
}

u32 tMallocHeap::fGetAllocSize(void* block)
{
    (void)block;
    // Standard C cannot be asked for the size of a malloc block, so 0 here means unknown, not
    // empty.
    return 0;
}

void tMallocHeap::fOutOfMemory(const char* operation, u32 size, const tAllocStamp& stamp)
{
    // Built in this frame: the report itself allocates nothing.
    tFixedStringN<9001> text;
    text.fAppend("tMallocHeap[");
    text.fAppend(mName);
    text.fAppend("]::");
    text.fAppend(operation);
    text.fAppend("( ..., size=");
    text.fAppendInt(size);
    text.fAppend(", ... ): Out of Memory");
    if (stamp.mContext != nullptr)
    {
        text.fAppend("\nContext: ");
        text.fAppend(stamp.mContext);
    }
    if (stamp.mFile != nullptr)
    {
        text.fAppend("\nCppFile: ");
        text.fAppend(stamp.mFile);
        text.fAppend(":");
        text.fAppendInt(stamp.mLine);
    }
    if (stamp.mType != nullptr)
    {
        text.fAppend("\nType: ");
        text.fAppend(stamp.mType);
    }
    if (stamp.mSize != 0)
    {
        text.fAppend("\nSize: ");
        text.fAppendInt(stamp.mSize);
    }
    if (const char* user = stamp.fUserText())
    {
        text.fAppend("\nUser String: ");
        text.fAppend(user);
    }
    fFatalError(text.fCStr());
}
} // namespace Ekr
