/*
 * Keeps a cache of weapon descriptors in step with a data table: fLoad waits for the file and
 * hands its first table to fLoadTable, which sizes the cache and reads the rows. Look-ups by id or
 * index meet in fRowSlot, which returns the cached slot and reads the row first when the slot is
 * empty or the apply-table switch is on. Reading a row can come back into the look-ups through its
 * links, so mReading marks the rows in progress. The table pointer is kept for later reads, so the
 * table must outlive its use here.
 */
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gApplyTable("WeaponStation_ApplyTable", false);
tDevVarBool gPermaResources("WeaponStation_PermaResources", false);
} // namespace

tWeaponDescTable& tWeaponDescTable::fInstance()
{
    static tNeverDestroyed<tWeaponDescTable> instance;
    return instance.fGet();
}

tDevVarBool& tWeaponDescTable::fPermaResourcesVar()
{
    return gPermaResources;
}

void tWeaponDescTable::fPreloadFile(const tFilePathPtr& path, bool scene) const
{
    if (gPermaResources && !path.fEmpty())
    {
        tWeaponServices::fGet().fPreloadFile(path, scene);
    }
}

tDevVarBool& tWeaponDescTable::fApplyTableVar()
{
    return gApplyTable;
}

tWeaponDescTable::~tWeaponDescTable()
{
    // A null table has no rows, so every slot counts as surplus: links are released first, then
    // the cache is emptied.
    fLoadTable(nullptr);
}

void tWeaponDescTable::fLoad(const tResourcePtr& file)
{
    mFile = file;
    const lip::tDataTable* table = nullptr;
    if (mFile)
    {
        // A file that already has its data is used as it is, and one that is still loading is
        // waited for without starting a second load.
        if (!mFile->fHasData() || mFile->fIsLoading())
        {
            if (!mFile->fIsLoading())
            {
                mFile->fLoadDefault(this);
            }
            mFile->fBlockUntilLoaded();
        }
        // Taken after the wait, so that fReload compares against the data that was read here.
        mLoadedStamp = mFile->fTimeStamp();
        // A file of another type leaves the table null, which empties the cache.
        if (const auto* tables = mFile->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile))
        {
            table = tables->fTable(0);
        }
    }
    fLoadTable(table);
}

void tWeaponDescTable::fLoadTable(const lip::tDataTable* table)
{
    mTable = table;
    // Surplus slots give their descriptors up; weapons that hold one keep it alive. Their links
    // go first: rows may link each other in a ring that would otherwise never be freed.
    const std::size_t rows = table != nullptr ? table->fRowCount() : 0;
    for (std::size_t slot = rows; slot < mCache.size(); ++slot)
    {
        if (mCache[slot])
        {
            mCache[slot]->fReleaseLinks();
        }
    }
    // The resize comes before any row is read. Reading recurses through links while fRowSlot holds
    // a reference into the cache, and a resize in between would leave that reference dangling.
    mCache.resize(rows);
    mReading.assign(mCache.size(), false);
    for (u32 row = 0; row < mCache.size(); ++row)
    {
        fReadRow(static_cast<s32>(row));
    }
}

void tWeaponDescTable::fReadRow(s32 row)
{
    const u32 index = static_cast<u32>(row);
    // A row that links itself, directly or through others, is read once.
    if (mReading[index])
    {
        return;
    }
    mReading[index] = true;
    if (!mCache[index])
    {
        // The slot is filled before its row is read, so a row that links back to this one gets
        // this descriptor, even though its values are still incomplete.
        mCache[index] = tWeaponDesc::fCreate();
    }
    mCache[index]->fReadRow(*mTable, row, *this);
    mReading[index] = false;
}

tRefCounterPtr<tWeaponDesc>* tWeaponDescTable::fDescSlot(const tStringPtr& weaponId, bool build)
{
    if (mTable == nullptr || weaponId.fNull())
    {
        return nullptr;
    }
    return fRowSlot(mTable->fRowIndex(weaponId), build);
}

tRefCounterPtr<tWeaponDesc>* tWeaponDescTable::fRowSlot(s32 row, bool build)
{
    if (mTable == nullptr || row < 0 || static_cast<u32>(row) >= mCache.size())
    {
        return nullptr;
    }
    tRefCounterPtr<tWeaponDesc>& slot = mCache[static_cast<u32>(row)];
    // While fLoadTable is still running, a link to a later row finds an empty slot and builds it
    // here; the loop then reads that row again into the same descriptor.
    if (gApplyTable || (build && !slot))
    {
        fReadRow(row);
    }
    return &slot;
}

tWeaponDesc* tWeaponDescTable::fDesc(const tStringPtr& weaponId, bool build)
{
    tRefCounterPtr<tWeaponDesc>* slot = fDescSlot(weaponId, build);
    return slot != nullptr ? slot->fGetRawPtr() : nullptr;
}

tWeaponDesc* tWeaponDescTable::fDescAtRow(s32 row)
{
    tRefCounterPtr<tWeaponDesc>* slot = fRowSlot(row, true);
    return slot != nullptr ? slot->fGetRawPtr() : nullptr;
}

bool tWeaponDescTable::fReload()
{
    // Without a bound file, as after a direct fLoadTable, there is nothing to compare and the
    // answer is false.
    if (!mFile || mFile->fTimeStamp() == mLoadedStamp)
    {
        return false;
    }
    fLoad(mFile);
    return true;
}

void tWeaponDescTable::fForEachFile(const std::function<void(const tFilePathPtr&)>& visitor) const
{
    for (const tRefCounterPtr<tWeaponDesc>& desc : mCache)
    {
        if (desc)
        {
            desc->fForEachFile(visitor);
            fForEachSourcedFile(*desc, visitor);
        }
    }
}

void tWeaponDescTable::fForEachSourcedFile(const tWeaponDesc& desc,
                                           const std::function<void(const tFilePathPtr&)>& visitor) const
{
    tWeaponServices& services = tWeaponServices::fGet();
    for (const u16 type : {desc.mTracerType, desc.mOverchargeTracerType, desc.mPeriodicTracerType,
                           desc.mOverchargePeriodicTracerType})
    {
        if (type != tWeaponDesc::cNoTracer)
        {
            // A tracer without a row names no file.
            const tFilePathPtr texture = services.fTracerTexture(type);
            if (!texture.fNull())
            {
                visitor(texture);
            }
        }
    }
    for (const tStringPtr* effect : {&desc.mEffectName, &desc.mOverchargeEffectName})
    {
        if (!effect->fEmpty())
        {
            services.fEffectFiles(*effect, visitor);
        }
    }
}

s32 tWeaponDescTable::fTracerIndex(const tStringPtr& name) const
{
    return !name.fEmpty() ? tWeaponServices::fGet().fTracerIndex(name) : -1;
}
} // namespace Gav
