#pragma once

// Free ids handed out oldest-free first. Every operation takes the pool's own lock, so that the
// main and network threads may share a pool; it owns only its queue of ids.

#include "nimbral/base/EResult.hpp"
#include "vorn/containers/Vector.hpp"

#include <mutex>

namespace nimbral::sonvel::session
{
// Free ids 0 to size - 1, handed out oldest-free first: a returned id goes to the back of the
// queue, so an id that was just given back is the last to be reused. Every operation takes the
// pool's own lock, so that the main and network threads may share a pool.
class IdPool
{
public:
    explicit IdPool(U32 size) noexcept;

    // Failed, leaving id as it was, when every id is in use.
    EResult Take(U32& id) noexcept;
    // Failed, changing nothing, for an id that is already free.
    EResult Return(U32 id) noexcept;
    // Takes the given id out of the free ids, the others keeping their order; Failed when it is
    // not free.
    EResult Remove(U32 id) noexcept;
    U32 Count() const noexcept;
    // The number of ids the pool was made with; Size() - Count() are in use.
    U32 Size() const noexcept { return mSize; }

private:
    mutable std::mutex mLock;
    Vorn::Vector<U32> mFree;
    U32 mSize;
};
} // namespace nimbral::sonvel::session
