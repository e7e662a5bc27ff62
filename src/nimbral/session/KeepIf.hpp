#pragma once

// Keeps the elements of a container for which a test answers true. A function over the caller's
// container.

#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::session
{
// Keeps the elements for which keep answers true, in their order.
template <class T, class Keep>
void KeepIf(Vorn::Vector<T>& list, Keep keep) noexcept
{
    U32 kept = 0;
    for (U32 i = 0; i < list.Count(); ++i)
        if (keep(list[i]))
        {
            if (kept != i)
                list[kept] = list[i];
            ++kept;
        }
    list.Resize(kept);
}
} // namespace nimbral::sonvel::session
