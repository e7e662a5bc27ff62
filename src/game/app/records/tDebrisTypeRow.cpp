/*
 * Reads one table row in two passes, first the cells into mValues in member order, then each value
 * into the settings field at the same position, so the column list and the field list must stay in
 * step.
 */
#include "game/app/records/tDebrisTypeRow.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
using namespace Ekr;

void tDebrisTypeRow::fFill(const lip::tDataTable& table, u32 row)
{
    for (u32 i = 0; i < cValueCount; ++i)
    {
        // Slot 7 takes column 8: with 4.0 in column 7 and 0.5 in column 8, the lifetime becomes
        // 0.5 and the rest rise 4.0.
        mValues[i] = table.fReadFloat(static_cast<s32>(row), cColumns[i]);
    }
    // Columns 7 and 8 are stored swapped: the rest rise is column 7, the lifetime column 8.
    f32* const fields[cValueCount] = {&mSettings.mGravity,        &mSettings.mUpSpeedMax,     &mSettings.mUpSpeedMin,
                                      &mSettings.mScatterSpeed,   &mSettings.mSpinRange,      &mSettings.mRestitution,
                                      &mSettings.mFriction,       &mSettings.mLifetime,       &mSettings.mRestRise,
                                      &mSettings.mPushSpeed,      &mSettings.mMaxBounceSpeed, &mSettings.mCollisionDelay,
                                      &mSettings.mPushVariance};
    for (u32 i = 0; i < cValueCount; ++i)
    {
        *fields[i] = mValues[i];
    }
    mFilled = true;
}
} // namespace Gav
