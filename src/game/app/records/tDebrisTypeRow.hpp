#pragma once

#include "engine/base/core/Types.hpp"
#include "game/unit/damage/tDebrisLogic.hpp"

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
// What a breakable's debris does, thirteen values of a row of the breakables table.
struct tDebrisTypeRow
{
    static constexpr Ekr::u32 cValueCount = 13;
    // The columns in member order: 0 to 6, then 8 before 7, then 9 to 12.
    static constexpr Ekr::s32 cColumns[cValueCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12};

    void fFill(const Ekr::lip::tDataTable& table, Ekr::u32 row);
    // What the debris of the row does, by the table's columns; null before a table filled it.
    const tDebrisSettings* fSettings() const noexcept { return mFilled ? &mSettings : nullptr; }

    Ekr::f32 mValues[cValueCount] = {};
    tDebrisSettings mSettings;
    bool mFilled = false;
};
} // namespace Gav
