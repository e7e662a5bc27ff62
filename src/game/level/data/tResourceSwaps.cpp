/*
 * Finds the replacement for a resource path from a table of single paths and a table of folders,
 * with one column per country. Level-wide swaps are gathered in one pass over the rows that choose
 * by map, while fSwapPath resolves one path at a time and asks a callback which country applies to
 * the row it found. Both go through the same helpers, which turn a missing column or cell into an
 * empty path, meaning no replacement. The object keeps bare pointers into the data-table file, so
 * the file must outlive it.
 */
#include "game/level/data/tResourceSwaps.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The first row whose name, taken as a path, is the path; -1 for none.
s32 fRowOfPath(const lip::tDataTable& table, const tFilePathPtr& path)
{
    // A linear scan that builds a path from each row name, so the match follows tFilePathPtr's
    // equality and not the interned name's. fSwapPath may run it once per folder level.
    for (u32 row = 0; row < table.fRowCount(); ++row)
    {
        const tStringPtr name = table.fRowName(row);
        if (!name.fEmpty() && tFilePathPtr(name.fView()) == path)
        {
            return static_cast<s32>(row);
        }
    }
    return -1;
}

// Gives the row's behaviour number, or -1 when the column is missing or the cell can't be read. No
// tBehaviour has the value -1, so such a row is never taken as by-map.
s32 fBehaviour(const lip::tDataTable& table, s32 row)
{
    const lip::tDataTableCellArray* column = table.fColumn(table.fColIndex(tStringPtr("SwapBehavior")));
    if (column == nullptr)
    {
        return -1;
    }
    // A numeric cell is tried first and rounded, so 2.0 becomes 2 (cByMap). Other kinds of cell
    // are read as an unsigned word.
    f32 number = 0.0f;
    if (column->fReadAs(static_cast<u32>(row), number))
    {
        return fRoundCellToInt(number);
    }
    // All bits set turns into -1 in the cast below if the second read delivers nothing.
    u32 value = ~0u;
    column->fReadAs(static_cast<u32>(row), value);
    return static_cast<s32>(value);
}

// The replacement in the country's column; empty when the table has no such column or the cell
// is empty. Cells may be paths or plain text.
tFilePathPtr fCell(const lip::tDataTable& table, s32 row, const tStringPtr& country)
{
    const lip::tDataTableCellArray* column = table.fColumn(table.fColIndex(country));
    if (column == nullptr)
    {
        return {};
    }
    tFilePathPtr path = column->fReadFilePathPtr(static_cast<u32>(row));
    if (path.fEmpty())
    {
        const tStringPtr text = column->fReadStringPtr(static_cast<u32>(row));
        if (!text.fEmpty())
        {
            path = tFilePathPtr(text.fView());
        }
    }
    return path;
}
} // namespace

// A null file leaves both tables null, and the look-ups then report no replacement.
tResourceSwaps::tResourceSwaps(const lip::tDataTableFile* file) noexcept
{
    if (file != nullptr)
    {
        mIndividual = file->fFindTable(tStringPtr("IndividualResourceOverrideTable"));
        mFolders = file->fFindTable(tStringPtr("ResourcePathOverrideTable"));
    }
}

bool tResourceSwaps::fIsCountry(const tStringPtr& country) noexcept
{
    return !country.fEmpty() && country.fView() != "DEFAULT";
}

tGrowableArray<tResourceSwaps::tOverride> tResourceSwaps::fLevelOverrides(const tStringPtr& country) const
{
    tGrowableArray<tOverride> overrides;
    // Testing the country's column here spares a pass over all rows that could not yield anything.
    if (mIndividual == nullptr || !fIsCountry(country) || mIndividual->fColIndex(country) < 0)
    {
        return overrides;
    }
    for (u32 row = 0; row < mIndividual->fRowCount(); ++row)
    {
        // Rows that choose by team or hero have no single answer for a whole level; fSwapPath
        // resolves those for each path.
        if (fBehaviour(*mIndividual, static_cast<s32>(row)) != cByMap)
        {
            continue;
        }
        const tFilePathPtr from(mIndividual->fRowName(row).fView());
        const tFilePathPtr to = fCell(*mIndividual, static_cast<s32>(row), country);
        // A cell that repeats the row's own path would swap a resource for itself, so it gives no
        // override.
        if (!to.fEmpty() && !(to == from))
        {
            overrides.fPushBack(tOverride{from, to});
        }
    }
    return overrides;
}

// `swapped` is written only when the answer is true. The callback receives the row's behaviour
// number, which can be -1, and may answer with no country.
bool tResourceSwaps::fSwapPath(const tFilePathPtr& path, const tCountryFor& countryFor,
                               tFilePathPtr& swapped) const
{
    if (mIndividual == nullptr || mFolders == nullptr || path.fEmpty())
    {
        return false;
    }
    if (const s32 row = fRowOfPath(*mIndividual, path); row >= 0)
    {
        const tStringPtr country = countryFor(fBehaviour(*mIndividual, row));
        const tFilePathPtr cell = fIsCountry(country) ? fCell(*mIndividual, row, country) : tFilePathPtr();
        // The path's own row is final: without a cell for this country the search ends here, and
        // the folder rows are not consulted.
        if (cell.fEmpty())
        {
            return false;
        }
        swapped = cell;
        return true;
    }
    // Walk from the path's folder up to the root; the first folder with a row decides.
    const std::string_view text = path.fView();
    // Each step cuts at the next backslash to the left: "a\b\c.x" tries "a\b", then "a". Stopping
    // at 0 skips an empty folder name and keeps `cut - 1` from wrapping round.
    for (std::size_t cut = text.find_last_of('\\'); cut != std::string_view::npos && cut != 0;
         cut = text.find_last_of('\\', cut - 1))
    {
        const s32 row = fRowOfPath(*mFolders, tFilePathPtr(text.substr(0, cut)));
        if (row < 0)
        {
            continue;
        }
        const tStringPtr country = countryFor(fBehaviour(*mFolders, row));
        const tFilePathPtr folder = fIsCountry(country) ? fCell(*mFolders, row, country) : tFilePathPtr();
        // A folder row that has no replacement for its country does not end the walk; the next
        // folder up is tried.
        if (folder.fEmpty())
        {
            continue;
        }
        // The tail starts with its backslash, so the replacement folder needs none at its end. If
        // "a" maps to "n", then "a\b\c.x" becomes "n\b\c.x".
        swapped = tFilePathPtr(std::string(folder.fView()) + std::string(text.substr(cut)));
        return true;
    }
    return false;
}

// Uses the given country whatever the row's behaviour says, and looks at single-path rows only, so
// it works without the folder table.
tFilePathPtr tResourceSwaps::fSwapForCountry(const tFilePathPtr& path, const tStringPtr& country) const
{
    if (mIndividual == nullptr || !fIsCountry(country))
    {
        return path;
    }
    const s32 row = fRowOfPath(*mIndividual, path);
    const tFilePathPtr cell = row >= 0 ? fCell(*mIndividual, row, country) : tFilePathPtr();
    return cell.fEmpty() ? path : cell;
}
} // namespace Gav
