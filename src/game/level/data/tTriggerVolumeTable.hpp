#pragma once

// The trigger-volume table: one row per volume entity, named after it, saying how often the
// volume looks for units, which unit types count, whether only units a player steers count, and
// which script methods of the volume's owner a unit entering, staying or leaving calls. The
// application builds one over its preloaded file and hands it to the level; every read answers
// as for an empty cell when there is no table, row or column.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

namespace Ekr::lip
{
struct tDataTableCellArray;
} // namespace Ekr::lip

namespace Gav
{
class tTriggerVolumeTable : public Ekr::tDataTableViewBase
{
public:
    static constexpr Ekr::f32 cDefaultUpdateFrequency = 0.2f;
    enum tFunction : Ekr::u32
    {
        cOnEnter,
        cOnUpdate,
        cOnExit,
    };

    explicit tTriggerVolumeTable(const Ekr::tResourcePtr& file);

    // The application's table; null until one is installed.
    static tTriggerVolumeTable* fInstance() noexcept;
    static void fSetInstance(tTriggerVolumeTable* table) noexcept;

    // The row of the volume's name, -1 for none.
    Ekr::s32 fRow(const Ekr::tStringPtr& name);
    // "UpdateFrequency" in seconds, 0.2 when empty.
    Ekr::f32 fUpdateFrequency(Ekr::s32 row);
    // "UnitTypesFilter": an empty list passes every type; otherwise the unit type's value
    // string must be one of the list's (types above 14 have none and never pass).
    bool fPassesTypeFilter(Ekr::s32 row, Ekr::s32 unitType);
    bool fUnderUserControlOnly(Ekr::s32 row);
    // The method's name; empty when the cell is.
    Ekr::tStringPtr fFunctionName(Ekr::s32 row, tFunction function);

private:
    const Ekr::lip::tDataTableCellArray* fFilledCell(Ekr::s32 row, Ekr::tDataTableColCache& cache,
                                                     const char* column);

    Ekr::tDataTableColCache mUpdateFrequency;
    Ekr::tDataTableColCache mUnitTypesFilter;
    Ekr::tDataTableColCache mUnderUserControlOnly;
    Ekr::tDataTableColCache mFunctions[3];
};
using tTriggerVolumeTablePtr = Ekr::tRefCounterPtr<tTriggerVolumeTable>;
} // namespace Gav
