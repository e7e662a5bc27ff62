#pragma once

// Progress kept against the rows of a data-table file: per table name, per row key, a small
// record whose meaning belongs to the screen that uses it (hero rewards, weekly war missions).
// Bound to a loaded table file, the progress forgets tables and rows the file no longer has
// each time it has been read or written, so it never grows with content that is gone.

#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tLevelScores.hpp"

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
class tTableProgress
{
public:
    using tRows = tTextMap<tLevelScores>;

    explicit tTableProgress(const Ekr::lip::tDataTableFile* table = nullptr) noexcept : mTable(table) {}

    // The file the progress follows; null keeps every entry.
    void fBind(const Ekr::lip::tDataTableFile* table) noexcept { mTable = table; }
    const Ekr::lip::tDataTableFile* fBoundTable() const noexcept { return mTable; }
    tTextMap<tRows>& fTables() noexcept { return mTables; }
    const tTextMap<tRows>& fTables() const noexcept { return mTables; }

    // Drops the tables and rows the bound file lacks.
    void fPrune();

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveMap(archive, mTables,
                    [&](const Ekr::tStringPtr&, tRows& rows) {
                        fArchiveMap(archive, rows,
                                    [&](const Ekr::tStringPtr&, tLevelScores& item)
                                    { item.fArchive(archive); });
                    });
        fPrune();
    }

private:
    const Ekr::lip::tDataTableFile* mTable;
    tTextMap<tRows> mTables;
};
} // namespace Gav
