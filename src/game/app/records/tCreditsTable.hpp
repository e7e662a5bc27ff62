#pragma once

// The credits screen's lines: the table "Credits" of the credits file, offered to the UI as the
// global instance "Credits". Each row is one line: its name is the first text, and the columns
// "Data0", "Data1" and "Data2" give up to three more (the movie lays them out). Main thread only.

#include "engine/resource/depot/tResource.hpp"

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tCreditsTable
{
public:
    static constexpr const char* cDataStoreName = "class Ekr::CreditsTable::Detail::tCreditsTable";
    static constexpr const char* cInstanceName = "Credits";
    // The texts a row gives besides its name.
    static constexpr Ekr::s32 cValueCount = 3;

    static tCreditsTable& fInstance();

    // The UI class: "NumRows", "GetRowName", "NumValues" and "GetRowValue".
    static void fExportFuiInterface();
    // Keeps the loaded credits file, finds its table "Credits" (none when the file has no such
    // table) and registers the instance "Credits" with the UI.
    void fPublish(const Ekr::tResourcePtr& resource);
    // Drops the file and the instance.
    void fRelease();

    const Ekr::lip::tDataTable* fTable() const noexcept { return mTable; }
    Ekr::s32 fNumRows() const noexcept;
    // The empty text for a row outside the table, an index above 2 or a column the table lacks.
    Ekr::tStringPtr fRowName(Ekr::s32 row) const;
    Ekr::tStringPtr fRowValue(Ekr::s32 row, Ekr::s32 index) const;

private:
    Ekr::tResourcePtr mResource;
    const Ekr::lip::tDataTable* mTable = nullptr;
};
} // namespace Gav
