#pragma once

// The C runtime's heap behind the heap interface. A request the runtime refuses is a fatal
// error; when the handler returns, the caller receives null.

#include "engine/base/alloc/tHeap.hpp"

namespace Ekr
{
class tMallocHeap : public tHeap
{
public:
    explicit tMallocHeap(const char* name) noexcept : tHeap(name) {}

    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    u32 fGetAllocSize(void* block) override;

protected:
    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override;
    void fDoFree(void* block) override;

private:
    void fOutOfMemory(const char* operation, u32 size, const tAllocStamp& stamp);
};
} // namespace Ekr
