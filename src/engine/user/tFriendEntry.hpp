#pragma once

// An entry of a user's friend list: the kind of account and its 64-bit id (0 for none).

#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr
{
struct tFriendEntry
{
    u32 mKind = 0;
    u64 mId = 0;
};

// The same object, or a candidate of the same kind carrying the same id, which must not be 0.
inline bool fSameFriendEntry(const tFriendEntry* entry, const tFriendEntry* candidate) noexcept
{
    if (entry == candidate)
    {
        return true;
    }
    return entry != nullptr && candidate != nullptr && candidate->mKind == entry->mKind && entry->mId != 0 &&
           candidate->mId == entry->mId;
}

// The first entry of the list that is the same as `entry`; null when none is.
inline const tFriendEntry* fFindFriendEntry(const std::vector<tFriendEntry>& list,
                                            const tFriendEntry& entry) noexcept
{
    for (const tFriendEntry& candidate : list)
    {
        if (fSameFriendEntry(&entry, &candidate))
        {
            return &candidate;
        }
    }
    return nullptr;
}
} // namespace Ekr
