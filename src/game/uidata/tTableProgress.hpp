#pragma once

// Progress kept against the rows of a data-table file: per table name, per row key, a small
// record whose meaning belongs to the screen that uses it (hero rewards, weekly war missions).
// Bound to a loaded table file, the progress forgets tables and rows the file no longer has
// each time it has been read or written, so it never grows with content that is gone.

#include "game/uidata/ProfileArchive.hpp"

#include <array>

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
struct tTableProgressValue
{
    Ekr::u32 mValue = 0xFFFFFFFFu;
    std::array<Ekr::u8, 4> mBytes{};
};

struct tTableProgressItem
{
    Ekr::u8 mStateA = 0;
    Ekr::u8 mStateB = 0;
    tTextMap<tTableProgressValue> mValues;
    Ekr::u16 mCount = 0;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mStateA);
        archive.fU8(mStateB);
        fArchiveMap(archive, mValues,
                    [&](const Ekr::tStringPtr&, tTableProgressValue& value)
                    {
                        archive.fU32(value.mValue);
                        archive.fBytes(value.mBytes.data(), 4);
                    });
        archive.fU16(mCount);
    }
};

class tTableProgress
{
public:
    using tRows = tTextMap<tTableProgressItem>;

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
                    [&](const Ekr::tStringPtr&, tRows& rows)
                    {
                        fArchiveMap(archive, rows,
                                    [&](const Ekr::tStringPtr&, tTableProgressItem& item)
                                    { item.fArchive(archive); });
                    });
        fPrune();
    }

private:
    const Ekr::lip::tDataTableFile* mTable;
    tTextMap<tRows> mTables;
};
} // namespace Gav
