/*
 * Keeps one process-wide map from class id to a tagged entry, either a record class or a native
 * class. Both registration functions build an entry and pass it to fRegister, which compares and
 * inserts under the table's lock. Look-ups go through fFind, which tries a small per-thread cache
 * before taking that lock, and the typed finders then reject an entry of the other kind. Entries
 * are not changed after insertion, so cached and returned pointers need no invalidation.
 */
#include "engine/rtti/tClassTable.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <atomic>

namespace Ekr::Rtti
{
namespace
{
struct tEntry
{
    // Selects the meaningful half of the entry: 0 for mRecord, 1 for mNative. The other half keeps
    // its defaults.
    u32 mIsNative = 0;
    tRecordClass mRecord;
    tClassFactoryEntry mNative;
};

struct tTable
{
    tCriticalSection mLock;
    tHashTable<tClassId, tEntry> mEntries{32};
};

tTable& fTable() noexcept
{
    // Built on first call, so a registration running during static initialisation finds a ready
    // table whatever the order of source files.
    static tNeverDestroyed<tTable> sTable;
    return sTable.fGet();
}

// Compares accessor and hook addresses, not the descriptors or tables behind them.
bool fSameRecord(const tRecordClass& a, const tRecordClass& b) noexcept
{
    return a.mDescribe == b.mDescribe && a.mConstructAt == b.mConstructAt && a.mFamily == b.mFamily &&
           a.mFamilyOps == b.mFamilyOps;
}

// The look-up and the insert share one lock, so two threads registering the same id cannot both
// insert.
bool fRegister(tClassId id, const tEntry& entry) noexcept
{
    tTable& table = fTable();
    tScopedLock lock(table.mLock);
    if (const tEntry* held = table.mEntries.fFind(id))
    {
        const bool same = held->mIsNative == entry.mIsNative &&
                          (entry.mIsNative != 0 ? held->mNative.mCreate == entry.mNative.mCreate &&
                                                      held->mNative.mFamily == entry.mNative.mFamily
                                                : fSameRecord(held->mRecord, entry.mRecord));
        if (!same)
        {
            fFatalError("A class id is registered twice");
        }
        return same;
    }
    table.mEntries.fInsert(id, entry);
    return true;
}

// The entries this thread found last: loading a file looks its classes up many times, and
// the table's lock is not taken again for them. Only found entries are kept (a missing id may
// be registered later).
struct tFoundEntries
{
    static constexpr u32 cCount = 4;
    tClassId mIds[cCount] = {};
    const tEntry* mEntries[cCount] = {};
    u32 mNext = 0;
};
thread_local tFoundEntries tFound;

// Set once a record class with a construction in place is registered.
std::atomic<bool> gAnyConstructs{false};

const tEntry* fFind(tClassId id) noexcept
{
    tFoundEntries& found = tFound;
    for (u32 i = 0; i < tFoundEntries::cCount; ++i)
    {
        // The null test matters because unused slots hold id 0: without it, looking up id 0 would
        // match an empty slot.
        if (found.mEntries[i] != nullptr && found.mIds[i] == id)
        {
            return found.mEntries[i];
        }
    }
    tTable& table = fTable();
    const tEntry* entry = nullptr;
    {
        tScopedLock lock(table.mLock);
        // Entries are never removed or moved once made, so the address stays good after the lock.
        entry = table.mEntries.fFind(id);
    }
    if (entry != nullptr)
    {
        // Replaces slots in turn: finds 1 to 4 fill slots 0 to 3, and the fifth overwrites slot 0.
        const u32 slot = found.mNext++ % tFoundEntries::cCount;
        found.mIds[slot] = id;
        found.mEntries[slot] = entry;
    }
    return entry;
}
} // namespace

bool fRegisterRecordClass(tClassId id, const tRecordClass& record) noexcept
{
    if (record.mDescribe == nullptr || record.mDescribe().fClassId() != id)
    {
        fFatalError("A record class is registered under an id that is not its own");
        return false;
    }
    tEntry entry;
    entry.mRecord = record;
    if (record.mConstructAt != nullptr)
    {
        // Set before the entry is inserted, so a thread that finds this record class also sees the
        // flag. It is never cleared, even if fRegister then refuses the entry.
        gAnyConstructs.store(true, std::memory_order_release);
    }
    return fRegister(id, entry);
}

bool fRegisterNativeClass(tClassId id, const tClassFactoryEntry& native) noexcept
{
    tEntry entry;
    entry.mIsNative = 1;
    entry.mNative = native;
    return fRegister(id, entry);
}

bool fAnyRecordClassConstructs() noexcept
{
    return gAnyConstructs.load(std::memory_order_acquire);
}

const tRecordClass* fFindRecordClass(tClassId id) noexcept
{
    const tEntry* entry = fFind(id);
    return entry != nullptr && entry->mIsNative == 0 ? &entry->mRecord : nullptr;
}

const tClassFactoryEntry* fFindNativeClass(tClassId id) noexcept
{
    const tEntry* entry = fFind(id);
    return entry != nullptr && entry->mIsNative != 0 ? &entry->mNative : nullptr;
}

const tClassFactoryEntry* fFindNativeClass(tClassId id, const void* family) noexcept
{
    const tClassFactoryEntry* native = fFindNativeClass(id);
    return native != nullptr && native->mFamily == family ? native : nullptr;
}

const void* fFindFamilyOps(tClassId id, const tClassDescriptor& family) noexcept
{
    const tRecordClass* record = fFindRecordClass(id);
    // The family is matched by descriptor address, so only the exact root given at registration is
    // accepted, not an intermediate base.
    if (record == nullptr || record->mFamily == nullptr || &record->mFamily() != &family)
    {
        return nullptr;
    }
    return record->mFamilyOps;
}

bool fIsTypeHashRegistered(u32 hash) noexcept
{
    return fFind(hash) != nullptr;
}

void* fConstructByTypeHash(u32 hash) noexcept
{
    const tClassFactoryEntry* native = fFindNativeClass(hash);
    return native != nullptr && native->mCreate != nullptr ? native->mCreate(0) : nullptr;
}

void* fConstructInPlaceByTypeHash(u32 hash, void* object) noexcept
{
    const tRecordClass* record = fFindRecordClass(hash);
    if (record == nullptr || object == nullptr)
    {
        return nullptr;
    }
    // Without a hook the memory is returned untouched, so a non-null result means the id names a
    // record class, not that anything ran.
    if (record->mConstructAt != nullptr)
    {
        record->mConstructAt(object);
    }
    return object;
}
} // namespace Ekr::Rtti
