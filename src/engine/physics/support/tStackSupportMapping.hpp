#pragma once

// A support mapping made on the caller's stack for the length of one query: it takes nothing
// from its kind's locked pool, so queries on the run-list workers never wait on a pool lock.
// It holds one reference of its own, so the handles a query takes and drops never free it; the
// query must be gone before the mapping leaves its scope.

#include <utility>

namespace Ekr
{
template <class tMapping>
class tStackSupportMapping final : public tMapping
{
public:
    template <class... tArgs>
    explicit tStackSupportMapping(tArgs&&... args) noexcept : tMapping(std::forward<tArgs>(args)...)
    {
        this->fAddRef();
    }
    tStackSupportMapping(const tStackSupportMapping&) = delete;
    tStackSupportMapping& operator=(const tStackSupportMapping&) = delete;
};
} // namespace Ekr
