/*
 * Resolves a named or numbered table inside a file resource each time it is asked for, keeping
 * only the name and an index as hints. A call to fTable goes through fTableIndex and fTableName to
 * fFile, which waits for the load when needed. Each missing step falls back to an empty file or
 * table instead of null. The column cache works the same way: it remembers an index and checks it
 * against the table before use.
 */
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"

namespace Ekr
{
namespace
{
const lip::tDataTableFile* fLoadedFile(const tResource& file) noexcept
{
    return file.fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
}
} // namespace

s32 tDataTableColCache::fIndex(const lip::tDataTable& table, const tStringPtr& name) noexcept
{
    // The remembered index counts only while it is in range and the column there still has this
    // name's id. Index 2 fails on a table that now has two columns, and -1 always leads to a new
    // search.
    if (mIndex >= 0 && static_cast<u32>(mIndex) < table.fColCount() &&
        table.mColNames[static_cast<u32>(mIndex)].fId() == name.fId())
    {
        return mIndex;
    }
    mIndex = table.fColIndex(name);
    return mIndex;
}

s32 tDataTableColCache::fRequireIndex(const lip::tDataTable& table, const tStringPtr& name, u32) noexcept
{
    return fIndex(table, name);
}

tDataTableViewBase::tDataTableViewBase(const tResourcePtr& file, const tStringPtr& tableName) noexcept
    : mFile(file), mTableName(tableName)
{
}

tDataTableViewBase::tDataTableViewBase(const tResourcePtr& file, s32 tableIndex) noexcept
    : mFile(file), mTableIndex(tableIndex)
{
}

tDataTableViewBase::tDataTableViewBase(const tDataTableViewBase& other) noexcept
    : tRefCounter(other), mFile(other.mFile), mTableName(other.mTableName), mTableIndex(other.mTableIndex)
{
}

tDataTableViewBase::~tDataTableViewBase()
{
    // The observer holds a raw pointer to this view, so it must be off the resource before the
    // view goes.
    mOnFileLoaded.fDetachAll();
}

const lip::tDataTableFile& tDataTableViewBase::fFile() const
{
    if (!mFile)
    {
        return lip::tDataTableFile::fEmpty();
    }
    if (!mFile->fIsLoaded())
    {
        mFile->fBlockUntilLoaded();
    }
    const lip::tDataTableFile* file = fLoadedFile(*mFile);
    return file != nullptr ? *file : lip::tDataTableFile::fEmpty();
}

tStringPtr tDataTableViewBase::fTableName()
{
    if (!mTableName.fEmpty())
    {
        return mTableName;
    }
    const lip::tDataTableFile& file = fFile();
    if (mTableIndex >= 0 && static_cast<u32>(mTableIndex) < file.fTableCount())
    {
        if (const lip::tDataTable* table = file.fTable(mTableIndex))
        {
            mTableName = table->fName();
            return mTableName;
        }
    }
    return tStringPtr();
}

s32 tDataTableViewBase::fTableIndex()
{
    const lip::tDataTableFile& file = fFile();
    if (mTableIndex >= 0 && static_cast<u32>(mTableIndex) < file.fTableCount())
    {
        const lip::tDataTable* table = file.fTable(mTableIndex);
        // A name outranks the index: if a reload moved the table, the name at the old index
        // differs and the search below replaces it. Without a name the index alone decides.
        if (mTableName.fEmpty() || (table != nullptr && table->mName.fId() == mTableName.fId()))
        {
            return mTableIndex;
        }
    }
    mTableIndex = file.fFindTableIndex(mTableName);
    return mTableIndex;
}

const lip::tDataTable& tDataTableViewBase::fTable()
{
    const s32 index = fTableIndex();
    if (index != -1 && !fTableName().fEmpty())
    {
        if (const lip::tDataTable* table = fFile().fTable(index))
        {
            return *table;
        }
    }
    return lip::tDataTable::fEmpty();
}

bool tDataTableViewBase::fSetFile(const tResourcePtr& file)
{
    // The name has to be learnt while the old file is still held, since it is what finds the table
    // in the next one.
    if (mFile && mFile->fIsLoaded() && fTableName().fEmpty())
    {
        return false;
    }
    mFile = file;
    const bool loaded = mFile && mFile->fIsLoaded();
    if (loaded)
    {
        mTableIndex = -1;
    }
    return loaded;
}

void tDataTableViewBase::fRequestLoad()
{
    if (!mFile)
    {
        return;
    }
    mOnFileLoaded.fDetachAll();
    mFile->fLoadDefault(this);
    mFile->fCallWhenLoaded(mOnFileLoaded);
}

bool tDataTableViewBase::fRefreshIfWithdrawn()
{
    if (!mFile || !mFile->fIsWithdrawn() || mFile->fDepot() == nullptr)
    {
        return false;
    }
    const tResourcePtr newer = mFile->fDepot()->fQuery(mFile->fId());
    if (!newer)
    {
        return false;
    }
    fSetFile(newer);
    fRequestLoad();
    return true;
}

void tDataTableViewBase::fOnFileLoaded(void* view, tResource&, u32)
{
    // Only the watch ends here; the table itself is looked up at the next fTable call.
    static_cast<tDataTableViewBase*>(view)->mOnFileLoaded.fDetachAll();
}

void tDataTableView::fSetTable(const tResourcePtr& file, s32 index) noexcept
{
    mFile = file;
    const lip::tDataTableFile* loaded = file ? fLoadedFile(*file) : nullptr;
    // Taken once and without waiting for a load, unlike tDataTableViewBase.
    mTable = loaded != nullptr ? loaded->fTable(index) : nullptr;
}

s32 tDataTableView::fRowIndex(const tStringPtr& name) const noexcept
{
    return mTable != nullptr ? mTable->fRowIndex(name) : -1;
}
} // namespace Ekr
