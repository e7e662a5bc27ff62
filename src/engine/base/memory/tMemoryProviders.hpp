#pragma once

// The two memory providers: chunky heaps for the pages of the object pools (the main memory
// provider) and for loaded resources (the resource memory provider). Each is built on its
// first use and lives for the whole process.

#include "engine/base/memory/tChunkyHeap.hpp"

namespace Ekr
{
namespace Memory
{
// The malloc heap that supplies the main memory provider's regions.
tHeap* fRawAllocator() noexcept;
} // namespace Memory

class tMainMemoryProvider : public tChunkyHeap
{
public:
    tMainMemoryProvider() noexcept;
    static tMainMemoryProvider& fInstance() noexcept;
};

class tResourceMemoryProvider : public tChunkyHeap
{
public:
    tResourceMemoryProvider() noexcept;
    static tResourceMemoryProvider& fInstance() noexcept;
};
} // namespace Ekr
