#pragma once

// The engine's hash map: a thin class over the standard unordered map, with storage from the
// global heap, a maximum load factor of 1.0 and the engine's own key hashes. Tables keyed by
// handles or addresses hash the identity, never characters, so hash values differ from run to
// run and are never stored.

#include "engine/base/containers/KeyHash.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tHeapAllocator.hpp"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <unordered_map>

namespace Ekr
{
// The hasher of a table's keys: 32-bit values through fHashU32; 64-bit values and addresses
// through fHashU64; engine handles through their own `fKeyHash`. As a container's hasher the
// divisor is 0xFFFFFFFF.
template <typename tKey>
struct tKeyHash
{
    static constexpr u32 cDivisor = 0xFFFFFFFF;

    std::size_t operator()(const tKey& key) const noexcept
    {
        if constexpr (requires { key.fKeyHash(); })
        {
            return key.fKeyHash();
        }
        else if constexpr (std::is_pointer_v<tKey>)
        {
            return fHashU64(reinterpret_cast<std::uintptr_t>(key), cDivisor);
        }
        else if constexpr (std::is_enum_v<tKey>)
        {
            return tKeyHash<std::underlying_type_t<tKey>>()(static_cast<std::underlying_type_t<tKey>>(key));
        }
        else
        {
            static_assert(std::is_integral_v<tKey>, "a key needs a hash of its own");
            if constexpr (sizeof(tKey) <= sizeof(u32))
            {
                return fHashU32(static_cast<u32>(key), cDivisor);
            }
            else
            {
                return fHashU64(static_cast<u64>(key), cDivisor);
            }
        }
    }
};

template <typename tKey, typename tValue, typename tHash = tKeyHash<tKey>,
          typename tEqual = std::equal_to<tKey>>
class tHashTable
{
public:
    using tMap =
        std::unordered_map<tKey, tValue, tHash, tEqual, tHeapAllocator<std::pair<const tKey, tValue>>>;

    static constexpr std::size_t cInitialBuckets = 8;

    tHashTable() : mMap(fFreshMap()) {}
    // Ready for `expected` entries without rehashing.
    explicit tHashTable(u32 expected) : tHashTable() { fReserve(expected); }

    // The value of a key, or null.
    tValue* fFind(const tKey& key)
    {
        const auto found = mMap.find(key);
        return found != mMap.end() ? &found->second : nullptr;
    }
    const tValue* fFind(const tKey& key) const
    {
        const auto found = mMap.find(key);
        return found != mMap.end() ? &found->second : nullptr;
    }

    // The value of a key, inserted value-initialised when the key is absent.
    tValue* fFindOrAdd(const tKey& key) { return &mMap.try_emplace(key).first->second; }

    // Adds the key or replaces its value.
    tValue* fInsert(const tKey& key, const tValue& value)
    {
        tValue* slot = fFindOrAdd(key);
        *slot = value;
        return slot;
    }

    // 1 when an entry was removed.
    u32 fErase(const tKey& key) { return static_cast<u32>(mMap.erase(key)); }

    void fReserve(u32 expected)
    {
        mMap.rehash(static_cast<std::size_t>(static_cast<f64>(expected) / mMap.max_load_factor() + 0.5));
    }

    // Empties the table and returns it to its initial bucket count.
    void fClear()
    {
        tMap fresh = fFreshMap();
        mMap.swap(fresh);
    }

    u32 fCount() const noexcept { return static_cast<u32>(mMap.size()); }
    std::size_t fBucketCount() const noexcept { return mMap.bucket_count(); }
    const tMap& fMap() const noexcept { return mMap; }
    auto begin() { return mMap.begin(); }
    auto end() { return mMap.end(); }

private:
    static tMap fFreshMap()
    {
        tMap map;
        map.max_load_factor(1.0f);
        map.rehash(cInitialBuckets);
        return map;
    }

    tMap mMap;
};
} // namespace Ekr
