#pragma once

// The registry of named objects: records sorted by the CRC of their names, each with its parent
// record, and the names interned in a string table. It owns the records and the name copies; the
// objects registered stay their owners'. Not locked: one thread at a time registers, unregisters
// and finds.

#include "vorn/containers/StringTable.hpp"
#include "vorn/containers/Vector.hpp"

namespace Vorn
{
// One named object of the registry, with the record of its parent (null at the top).
struct ObjectRecord
{
    const char* name;
    U32 nameCrc;
    ObjectRecord* parent;
    void* object;
};

// The registry of named objects: records sorted by the CRC of their names, names interned in a
// string table. Names are unique; a name whose CRC another name already has is refused.
class ObjectRegistry
{
public:
    explicit ObjectRegistry(Allocator* allocator = nullptr) noexcept;
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Null when the name is empty or taken, the name table refuses it, or memory runs out.
    ObjectRecord* Register(const char* name, void* object, ObjectRecord* parent = nullptr) noexcept;
    // False for a record not in the registry (one unregistered before included) or one that is
    // still another record's parent.
    bool Unregister(ObjectRecord* record) noexcept;
    ObjectRecord* Find(const char* name) const noexcept;
    U32 Count() const noexcept { return mRecords.Count(); }

private:
    // The position of the first record whose CRC is not below the given one.
    U32 LowerBound(U32 crc) const noexcept;

    Allocator* mAllocator;
    Vector<ObjectRecord*> mRecords;
    StringTable mNames;
};

// The name of the record's parent, or "ROOT" for a record without one.
const char* ParentName(const ObjectRecord* record) noexcept;
} // namespace Vorn
