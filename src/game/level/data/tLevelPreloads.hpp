#pragma once

// The units a level's own data-table file asks to have at hand before it starts. Its table
// "METADATA" holds one row per wave list, named after the list's table, with the list's
// country in column 0; each row of that list's table names a unit (the row's name) of the
// country's unit table. Column 0 is read a second time as a number, the row's kind: a
// game-enumeration cell gives its enumerator's value and a number cell its value, while a plain
// text cell has no kind. The first row of kind 6 ends the walk; the rows after it are not read.

#include "engine/base/text/tStringPtr.hpp"

#include <functional>

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
class tLevelPreloads
{
public:
    static constexpr const char* cMetadataTable = "METADATA";
    static constexpr Ekr::s32 cCountryColumn = 0;
    static constexpr Ekr::u32 cStopKind = 6;

    using tUnitVisitor = std::function<void(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& unitTable)>;

    // Calls the visitor with every unit the file's "METADATA" table leads to, in row order;
    // nothing for a null file or one without the table. A listed table the file lacks is
    // skipped.
    static void fForEachUnit(const Ekr::lip::tDataTableFile* file, const tUnitVisitor& visitor);
};
} // namespace Gav
