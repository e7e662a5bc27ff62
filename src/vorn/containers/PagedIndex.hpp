#pragma once

// A position in paged storage (a page and an index inside it) that steps across page ends. A plain
// value: it refers to no storage and the owner of the pages maps it to an element.

#include "vorn/base/Types.hpp"

namespace Vorn
{
// A position in paged storage: a page number and an index of 0 to 0xFFFF inside the page. Stepping
// past either end of a page moves to the neighbouring page; the owner maps positions to elements.
struct PagedIndex
{
    static constexpr U32 LAST_INDEX = 0xFFFF;

    U32 page = 0;
    U32 index = 0;

    PagedIndex& operator++() noexcept
    {
        if (index == LAST_INDEX)
        {
            ++page;
            index = 0;
        }
        else
            ++index;
        return *this;
    }
    PagedIndex& operator--() noexcept
    {
        if (index == 0)
        {
            --page;
            index = LAST_INDEX;
        }
        else
            --index;
        return *this;
    }
    bool operator==(const PagedIndex& other) const noexcept
    {
        return page == other.page && index == other.index;
    }
    bool operator!=(const PagedIndex& other) const noexcept { return !(*this == other); }
};
} // namespace Vorn
