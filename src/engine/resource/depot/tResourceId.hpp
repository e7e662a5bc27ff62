#pragma once

// The key of every resource: the class id of its content type and the path of its compiled
// file. An id with an empty path names no resource.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/rtti/tClassId.hpp"

#include <cstddef>

namespace Ekr
{
struct tResourceId
{
    Rtti::tClassId mClassId = 0;
    tFilePathPtr mPath;

    bool fIsNull() const noexcept { return mPath.fEmpty(); }
    bool operator==(const tResourceId& other) const noexcept
    {
        return mClassId == other.mClassId && mPath == other.mPath;
    }
};

struct tResourceIdHash
{
    std::size_t operator()(const tResourceId& id) const noexcept
    {
        return (static_cast<std::size_t>(id.mClassId) << 32) ^ id.mPath.fId();
    }
};
} // namespace Ekr
