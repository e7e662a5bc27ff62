#include "engine/rtti/tLoadInPlaceFactory.hpp"

#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/rtti/tClassTable.hpp"

#include <atomic>
#include <cstring>
#include <new>

namespace Ekr::Rtti
{
namespace
{
struct tFactoryTable
{
    tCriticalSection mLock;
    tHashTable<tClassId, tLoadInPlaceFactory> mEntries{128};
    // Entries whose factory is not a record class's: changed under the lock, read without it
    // (every file's load asks).
    std::atomic<u32> mBeyondRecords{0};
    // Counts the registrations: the factories a thread keeps found (tFoundFactories) are good
    // while it holds.
    std::atomic<u32> mGeneration{0};
};

// The ids this thread looked up last and what the table answered (a factory or none), kept
// while no registration changed the table: every image's load asks for its classes, and the
// table's lock is not taken again for them.
struct tFoundFactories
{
    static constexpr u32 cCount = 4;
    u32 mGeneration = 0;
    u32 mCount = 0;
    u32 mNext = 0;
    tClassId mIds[cCount] = {};
    tLoadInPlaceConstructor mFound[cCount];
};
thread_local tFoundFactories tFoundFactory;

tFactoryTable& fLoadInPlaceConstructorTable() noexcept
{
    static tNeverDestroyed<tFactoryTable> sTable;
    return sTable.fGet();
}

constexpr std::align_val_t cObjectAlignment{16};
} // namespace

void fRegisterLoadInPlaceConstructor(tClassId id, const tLoadInPlaceFactory& factory) noexcept
{
    tFactoryTable& table = fLoadInPlaceConstructorTable();
    tScopedLock lock(table.mLock);
    u32 beyond = table.mBeyondRecords.load(std::memory_order_relaxed);
    if (tLoadInPlaceFactory* held = table.mEntries.fFind(id))
    {
        beyond -= held->mIsRecordFactory ? 0 : 1;
        *held = factory;
    }
    else
    {
        table.mEntries.fInsert(id, factory);
    }
    beyond += factory.mIsRecordFactory ? 0 : 1;
    table.mBeyondRecords.store(beyond, std::memory_order_release);
    table.mGeneration.fetch_add(1, std::memory_order_release);
}

bool fAnyLoadInPlaceFactoryBeyondRecords() noexcept
{
    return fLoadInPlaceConstructorTable().mBeyondRecords.load(std::memory_order_acquire) != 0;
}

tLoadInPlaceConstructor fFindLoadInPlaceFactory(tClassId id) noexcept
{
    tFactoryTable& table = fLoadInPlaceConstructorTable();
    tFoundFactories& found = tFoundFactory;
    // Read before the table: a registration after this makes the next look-up drop what this
    // one keeps.
    const u32 generation = table.mGeneration.load(std::memory_order_acquire);
    if (found.mGeneration != generation)
    {
        found.mGeneration = generation;
        found.mCount = 0;
    }
    for (u32 i = 0; i < found.mCount; ++i)
    {
        if (found.mIds[i] == id)
        {
            return found.mFound[i];
        }
    }
    tLoadInPlaceConstructor answer;
    {
        tScopedLock lock(table.mLock);
        const tLoadInPlaceFactory* held = table.mEntries.fFind(id);
        answer = held != nullptr ? tLoadInPlaceConstructor(id, *held) : tLoadInPlaceConstructor();
    }
    const u32 slot =
        found.mCount < tFoundFactories::cCount ? found.mCount++ : found.mNext++ % tFoundFactories::cCount;
    found.mIds[slot] = id;
    found.mFound[slot] = answer;
    return answer;
}

u32 fLoadInPlaceFactoryCount() noexcept
{
    tFactoryTable& table = fLoadInPlaceConstructorTable();
    tScopedLock lock(table.mLock);
    return table.mEntries.fCount();
}

void* fAllocateLoadInPlaceObject(u32 size) noexcept
{
    void* memory = ::operator new(size, cObjectAlignment, std::nothrow);
    if (memory != nullptr)
    {
        std::memset(memory, 0, size);
    }
    return memory;
}

void fDestroyLoadInPlaceObject(void* object) noexcept
{
    if (object != nullptr)
    {
        ::operator delete(object, cObjectAlignment);
    }
}

void* Detail::fConstructRecordAt(tClassId id, void* memory, u32 size, u32 flag) noexcept
{
    if (memory == nullptr)
    {
        return nullptr;
    }
    if (flag == cOrdinaryConstruction)
    {
        std::memset(memory, 0, size);
    }
    // Both constructors leave the object answering its class id.
    std::memcpy(memory, &id, sizeof(id));
    if (const tRecordClass* record = fFindRecordClass(id);
        record != nullptr && record->mConstructAt != nullptr)
    {
        record->mConstructAt(memory);
    }
    return memory;
}
} // namespace Ekr::Rtti
