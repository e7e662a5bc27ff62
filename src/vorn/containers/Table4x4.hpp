#pragma once

// A constant 4 by 4 table of 32-bit values, given column by column and read row by row. A plain
// value, built once and then only read, by any thread.

#include "vorn/base/Types.hpp"

namespace Vorn
{
// A 4 by 4 table of 32-bit values, given column by column and stored row by row: the element at
// row r and column c is argument number c * 4 + r.
class Table4x4
{
public:
    Table4x4(U32 a0, U32 a1, U32 a2, U32 a3, U32 a4, U32 a5, U32 a6, U32 a7, U32 a8, U32 a9, U32 a10, U32 a11,
             U32 a12, U32 a13, U32 a14, U32 a15) noexcept
        : mRows{{a0, a4, a8, a12}, {a1, a5, a9, a13}, {a2, a6, a10, a14}, {a3, a7, a11, a15}}
    {
    }

    U32 At(U32 row, U32 column) const noexcept { return mRows[row][column]; }
    const U32* Row(U32 row) const noexcept { return mRows[row]; }

private:
    U32 mRows[4][4];
};
} // namespace Vorn
