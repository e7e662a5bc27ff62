#pragma once

// Interned names mapped to 32-bit values: the ids given to message keys, enumerator values and
// the like. Keys compare by handle, so no text is compared; each entry holds a reference on its
// key, so the key's text lives as long as the entry.

#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tEnumStringMap
{
public:
    // The key's value, or null when the key is absent.
    u32* fFind(const tStringPtr& key) { return mMap.fFind(key); }
    const u32* fFind(const tStringPtr& key) const { return mMap.fFind(key); }
    // The value slot of the key for the caller to fill: a present key's value is reset to 0.
    u32* fAdd(const tStringPtr& key)
    {
        u32* value = mMap.fFindOrAdd(key);
        *value = 0;
        return value;
    }
    // The key's value, the key inserted with the value 0 when absent.
    u32* fFindOrAdd(const tStringPtr& key) { return mMap.fFindOrAdd(key); }

    u32 fCount() const noexcept { return mMap.fCount(); }

private:
    tHashTable<tStringPtr, u32> mMap;
};
} // namespace Ekr
