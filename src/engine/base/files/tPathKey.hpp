#pragma once

// The two-word key by which the resource depot files its resources: a 32-bit type word and a
// path. Only the path enters the hash (by its id, never its characters); both words enter
// the equality.

#include "engine/base/containers/KeyHash.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

namespace Ekr
{
struct tPathKey
{
    u32 mType = 0;
    tFilePathPtr mPath;

    bool operator==(const tPathKey& other) const noexcept = default;
    u32 fKeyHash() const noexcept { return fHashU64(mPath.fId(), 0xFFFFFFFF); }
};

inline u32 fHashPathKey(const tPathKey& key, u32 divisor) noexcept
{
    return fHashU64(key.mPath.fId(), divisor);
}

inline bool fPathKeyEqual(const tPathKey& a, const tPathKey& b) noexcept
{
    return a == b;
}
} // namespace Ekr
