#pragma once

// A table of a data-table file resource, named or numbered, found again whenever the file is
// loaded, reloaded or replaced. Game classes that read a table derive from it and keep a
// column cache per column they read:
//
//     const lip::tDataTable& table = view.fTable();
//     const s32 column = mHealth.fIndex(table, tStringPtr("Health"));
//     const f32 health = table.fReadFloat(table.fRowIndex(unit), column);
//
// A view never answers null: without a file, data or table it answers the empty table, on which
// every read gives the reader's initial value. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"

namespace Ekr
{
namespace lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace lip

class tDataTableViewBase : public tRefCounter
{
public:
    tDataTableViewBase(const tResourcePtr& file, const tStringPtr& tableName) noexcept;
    tDataTableViewBase(const tResourcePtr& file, s32 tableIndex) noexcept;
    // Copies the file, the name and the cached index; the copy watches no load.
    tDataTableViewBase(const tDataTableViewBase& other) noexcept;
    tDataTableViewBase& operator=(const tDataTableViewBase&) = delete;
    ~tDataTableViewBase() override;

    const tResourcePtr& fResource() const noexcept { return mFile; }
    // The loaded file (waiting for a load that runs), or the empty file.
    const lip::tDataTableFile& fFile() const;
    // The table's name, learnt from the file for a view made by index; empty when unknown.
    tStringPtr fTableName();
    // The table's index in the file, -1 when the file has no such table.
    s32 fTableIndex();
    // The table, or the empty table.
    const lip::tDataTable& fTable();
    // Moves the view to another file; false (nothing changed) while the current file is loaded
    // and the table's name cannot be learnt. Otherwise true when the new file is loaded.
    bool fSetFile(const tResourcePtr& file);
    // Asks the file to load for this view and watches the load until it completes.
    void fRequestLoad();
    // When the depot withdrew the file, moves the view to the file that now answers its id and
    // asks it to load; false when the file was not withdrawn or nothing answers.
    bool fRefreshIfWithdrawn();
    void fStopWatching() noexcept { mOnFileLoaded.fDetachAll(); }
    bool fIsWatching() const noexcept { return mOnFileLoaded.fIsAttached(); }

private:
    static void fOnFileLoaded(void* view, tResource& file, u32 success);

    tResource::tObserver mOnFileLoaded{this, &fOnFileLoaded};
    tResourcePtr mFile;
    tStringPtr mTableName;
    s32 mTableIndex = -1;
};

// One table of a file that is already loaded.
class tDataTableView
{
public:
    // Keeps the file and points at its table at the index; null when the file has no data or
    // no such table.
    void fSetTable(const tResourcePtr& file, s32 index) noexcept;
    const lip::tDataTable* fTable() const noexcept { return mTable; }
    s32 fRowIndex(const tStringPtr& name) const noexcept;

private:
    tResourcePtr mFile;
    const lip::tDataTable* mTable = nullptr;
};
} // namespace Ekr
