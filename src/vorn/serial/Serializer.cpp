/*
 * Backs a serializer's id map with one Map, which RegisterId fills and LookupId and HasId only
 * read, and keeps one minor version per family for the whole process.
 */
#include "vorn/serial/Serializer.hpp"

#include "vorn/memory/Allocation.hpp"

#include <atomic>

namespace Vorn
{
namespace
{
// Indexed by the value of SerializerFamily, Binary 0 and Text 1; both start at zero.
std::atomic<U32> gMinorVersions[2];
}

bool ISerializer::Open(const char*, U32) noexcept
{
    return false;
}

void ISerializer::FreeText(void* text) noexcept
{
    // Without an allocator of its own, a serializer falls back to the default one.
    if (text)
        Free(KIND_FREE, text, GetAllocator() ? GetAllocator() : GetDefaultAllocator());
}

U32* Serializer::RegisterId(U32 key, U32 value) noexcept
{
    U32* entry = mIdMap.FindOrInsert(key);
    if (entry)
        *entry = value;
    return entry;
}

U32 Serializer::LookupId(U32 key) const noexcept
{
    auto it = mIdMap.Find(key);
    return it == mIdMap.End() ? 0 : it->second;
}

bool Serializer::HasId(U32 key) const noexcept
{
    return mIdMap.Contains(key);
}

bool Serializer::ResolveId(U32 key) noexcept
{
    if (HasId(key))
        return true;
    RegisterId(key, IsWriter() ? 0 : key);
    return false;
}

U32 GetDefaultMinorVersion(SerializerFamily family) noexcept
{
    // Relaxed order is enough, since the number guards no other data.
    return gMinorVersions[U32(family)].load(std::memory_order_relaxed);
}

void SetDefaultMinorVersion(SerializerFamily family, U32 minor) noexcept
{
    gMinorVersions[U32(family)].store(minor, std::memory_order_relaxed);
}
} // namespace Vorn
