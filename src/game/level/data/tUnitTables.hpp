#pragma once

// The unit tables: the tables of the shared units file, one per country, one row per unit
// named by its unit id. Look-ups take the unit id and the table's name and answer the null
// path, the empty string, 0 or -1 when the table, the row or the column is missing. The file
// is held by reference, so the tables stay loaded while the set exists.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tUnitTables
{
public:
    // The columns whose meaning the application itself relies on.
    static constexpr Ekr::s32 cEntityColumn = 0;
    static constexpr Ekr::s32 cWaveIconColumn = 1;
    static constexpr Ekr::s32 cUnitTypeIconColumn = 4;
    static constexpr Ekr::s32 cUnitTypeColumn = 5;
    // The sound that plays when the unit is delivered through the action bar.
    static constexpr Ekr::s32 cArrivalSoundColumn = 37;

    void fSetFile(const Ekr::tResourcePtr& file) { mFile = file; }
    const Ekr::tResourcePtr& fResource() const noexcept { return mFile; }
    // The loaded file; null while there is none.
    const Ekr::lip::tDataTableFile* fFile() const;
    const Ekr::lip::tDataTable* fTable(const Ekr::tStringPtr& tableName) const;
    // The unit's row in the named table, -1 when either is missing.
    Ekr::s32 fRow(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName) const;

    // The unit type of column 5's value string; -1 for a missing row or an unknown string.
    Ekr::s32 fUnitType(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName) const;
    // The cell as a path; the null path when the unit, the table or the column is missing.
    Ekr::tFilePathPtr fPath(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName,
                            Ekr::s32 column) const;
    // The cell as a string; the null string when anything is missing.
    Ekr::tStringPtr fString(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName,
                            Ekr::s32 column) const;
    // The cell as a 32-bit integer (a number truncated, a game enumerator's value); 0 when
    // anything is missing.
    Ekr::s32 fInt(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName, Ekr::s32 column) const;
    // The cell as a float (a number or a whole number); 0 when anything is missing.
    Ekr::f32 fFloat(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName, Ekr::s32 column) const;
    // The cell's first two words (a vector cell's x and y); zeros when anything is missing.
    Ekr::Math::tVec2f fPair(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName,
                            Ekr::s32 column) const;

private:
    // Reads the cell into the value, which keeps what it holds when anything is missing.
    template <typename T>
    void fRead(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& tableName, Ekr::s32 column,
               T& value) const;

    Ekr::tResourcePtr mFile;
};
} // namespace Gav
