#pragma once

// The cached index of one column that a table reader reads. The index is checked on every use
// against the column's name, so a reloaded table whose columns moved is looked up again.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
namespace lip
{
struct tDataTable;
} // namespace lip

class tDataTableColCache
{
public:
    // The column's index in the table: the cached one while it still names the column, else
    // the table's answer, which is cached (-1 when the table has no such column).
    s32 fIndex(const lip::tDataTable& table, const tStringPtr& name) noexcept;
    // The same; the requirement on the column's kind is not checked.
    s32 fRequireIndex(const lip::tDataTable& table, const tStringPtr& name, u32 requirement) noexcept;
    // The same, for readers that bind their columns once when they are made.
    s32 fIndexChecked(const lip::tDataTable& table, const tStringPtr& name) noexcept
    {
        return fIndex(table, name);
    }
    s32 fCached() const noexcept { return mIndex; }

private:
    s32 mIndex = -1;
};
} // namespace Ekr
