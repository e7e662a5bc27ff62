/*
 * Keeps named records in a vector sorted by the CRC of the name, so that Find is a binary search
 * followed by one text comparison. Register refuses a name whose CRC is already taken, which keeps
 * the CRCs unique. The registry creates and deletes the records, but only stores the object and
 * parent pointers given to it.
 */
#include "vorn/containers/ObjectRegistry.hpp"

#include "vorn/base/Hash.hpp"
#include "vorn/memory/Allocation.hpp"

#include <cstring>

namespace Vorn
{
namespace
{
U32 NameCrc(const char* text)
{
    return Hash::ComputeCRC(text);
}
} // namespace

ObjectRegistry::ObjectRegistry(Allocator* allocator) noexcept
    : mAllocator(allocator ? allocator : GetDefaultAllocator()), mRecords(mAllocator), mNames(NameCrc)
{
}

ObjectRegistry::~ObjectRegistry()
{
    for (ObjectRecord* record : mRecords)
        Delete(record, mAllocator);
}

// Gives the first index whose CRC is not below crc, or Count if there is none. With CRCs 10, 20
// and 30, searching 25 gives 2, which is also where 25 would be inserted.
U32 ObjectRegistry::LowerBound(U32 crc) const noexcept
{
    U32 low = 0;
    U32 high = mRecords.Count();
    while (low < high)
    {
        const U32 middle = low + (high - low) / 2;
        if (mRecords[middle]->nameCrc < crc)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

ObjectRecord* ObjectRegistry::Find(const char* name) const noexcept
{
    if (!name || !*name)
        return nullptr;
    const U32 crc = NameCrc(name);
    const U32 at = LowerBound(crc);
    // Equal CRCs do not prove equal names, so the text decides.
    if (at < mRecords.Count() && mRecords[at]->nameCrc == crc && std::strcmp(mRecords[at]->name, name) == 0)
        return mRecords[at];
    return nullptr;
}

ObjectRecord* ObjectRegistry::Register(const char* name, void* object, ObjectRecord* parent) noexcept
{
    if (!name || !*name || Find(name))
        return nullptr;
    U32 crc = 0;
    const char* stored = nullptr;
    if (mNames.Add(name, crc, stored) == StringTable::REFUSED)
        return nullptr;
    const U32 at = LowerBound(crc);
    if (at < mRecords.Count() && mRecords[at]->nameCrc == crc)
        return nullptr; // another name with this CRC is registered
    ObjectRecord* record = New<ObjectRecord>(mAllocator, ObjectRecord{stored, crc, parent, object});
    if (!record)
        return nullptr;
    // A failed insert leaves the record outside the vector, where the destructor would not find
    // it.
    if (mRecords.Insert(mRecords.Begin() + at, record) == mRecords.End())
    {
        Delete(record, mAllocator);
        return nullptr;
    }
    return record;
}

bool ObjectRegistry::Unregister(ObjectRecord* record) noexcept
{
    // The record is looked for by address before it is read: a record that was unregistered
    // already is answered false without touching its freed memory.
    U32 at = mRecords.Count();
    for (U32 i = 0; i < mRecords.Count(); ++i)
    {
        // A record that is still a parent stays, or its children would point to freed memory. A
        // child can stand at any index, so the loop does not stop at the record itself.
        if (mRecords[i]->parent == record)
            return false;
        if (mRecords[i] == record)
            at = i;
    }
    if (!record || at == mRecords.Count())
        return false;
    mRecords.EraseAt(at);
    Delete(record, mAllocator);
    return true;
}

const char* ParentName(const ObjectRecord* record) noexcept
{
    return record && record->parent ? record->parent->name : "ROOT";
}
} // namespace Vorn
