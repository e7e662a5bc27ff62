/*
 * Turns a table row into a tracer's look: fFill copies the cells into the members by column
 * number, and fQueryTexture then asks the depot for the texture at the path that fFill stored, so
 * it has to run second.
 */
#include "game/app/records/tTracerRecord.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Reads the cell into the value; a column beyond the table's width makes it zero.
template <typename T>
void fCell(const lip::tDataTable& table, u32 row, s32 column, T& value, const T& zero)
{
    const lip::tDataTableCellArray* cells = table.fColumn(column);
    if (cells == nullptr)
    {
        // Overwrites the member's default too: without column 2 the width becomes 0, not 0.25.
        value = zero;
        return;
    }
    cells->fReadAs(row, value);
}
} // namespace

void tTracerRecord::fFill(const lip::tDataTable& table, u32 row)
{
    // The cells are read as 32-bit numbers and then cut to their low eight bits, so 300 would be
    // stored as 44.
    u32 byte0 = mBytes[0];
    u32 byte3 = mBytes[3];
    fCell(table, row, 6, byte0, 0u);
    fCell(table, row, 7, byte3, 0u);
    mBytes[0] = static_cast<u8>(byte0);
    mBytes[3] = static_cast<u8>(byte3);
    fCell(table, row, 3, mLength, 0.0f);
    fCell(table, row, 5, mOffset, 0.0f);
    fCell(table, row, 2, mWidth, 0.0f);
    fCell(table, row, 4, mSpeedScale, 0.0f);
    fCell(table, row, 0, mTexturePath, tFilePathPtr(""));
    fCell(table, row, 1, mColour, Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    bool clearDestination = false;
    fCell(table, row, 8, clearDestination, false);
    if (clearDestination)
    {
        // Keeps the low four bits, the source factor: the starting 0x32 becomes 0x02.
        mState.mSrcDstBlend &= 0x0F;
    }
}

void tTracerRecord::fQueryTexture(tResourceDepot& depot)
{
    // Released first, so an empty path leaves the record with no texture instead of the previous
    // one.
    mTexture.fRelease();
    if (!mTexturePath.fEmpty())
    {
        mTexture = depot.fQuery({Rtti::FixedId::tTextureFile, fAddBinarySuffix(mTexturePath)});
    }
}
} // namespace Gav
