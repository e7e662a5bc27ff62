#include "nimbral/memory/PoolHolder.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
PoolHolder::~PoolHolder()
{
    FreeAll();
}

void PoolHolder::FreeAll() noexcept
{
    while (void* buffer = mBuffers.Take())
        FreeBytes(buffer);
    while (void* line = mLines.Take())
        Vorn::Delete(static_cast<Vorn::String*>(line), Vorn::GetDefaultAllocator());
}

Vorn::U8* PoolHolder::BorrowBuffer() noexcept
{
    if (void* buffer = mBuffers.Take())
        return static_cast<Vorn::U8*>(buffer);
    return static_cast<Vorn::U8*>(AllocateBytes(BUFFER_SIZE));
}

void PoolHolder::ReturnBuffer(Vorn::U8* buffer) noexcept
{
    if (buffer && !mBuffers.Put(buffer))
        FreeBytes(buffer);
}

Vorn::String* PoolHolder::BorrowLine() noexcept
{
    auto* line = static_cast<Vorn::String*>(mLines.Take());
    if (!line)
        line = Vorn::New<Vorn::String>(Vorn::GetDefaultAllocator());
    if (line)
    {
        // Emptied but keeping its buffer, so that building the next line allocates nothing.
        if (line->ShareCount() > 1)
            line->Release();
        else if (!line->IsEmpty())
            line->Erase(0);
    }
    return line;
}

void PoolHolder::ReturnLine(Vorn::String* line) noexcept
{
    if (line && !mLines.Put(line))
        Vorn::Delete(line, Vorn::GetDefaultAllocator());
}
} // namespace nimbral
