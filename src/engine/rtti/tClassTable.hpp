#pragma once

// The table from class id to what the id stands for: a stored record class (its descriptor,
// its construction in place and its family's hooks) or a native class that streams rebuild by
// class id (its factory). Start-up registrations fill it; every look-up says which kind it
// expects and finds nothing for the other kind; a look-up never inserts.

#include "engine/base/core/Types.hpp"
#include "engine/rtti/tClassDescriptor.hpp"

namespace Ekr::Rtti
{
// A stored record class. Its first word holds its class id and keeps it; behaviour is found
// here. mFamilyOps is the hook table of the family rooted at mFamily (null when the class has
// no hooks of its own).
struct tRecordClass
{
    tDescriptorAccessor mDescribe = nullptr;
    // Gives a freshly relocated record its run-time state; null when it needs none.
    void (*mConstructAt)(void* record) = nullptr;
    tDescriptorAccessor mFamily = nullptr;
    const void* mFamilyOps = nullptr;
};

// A native class made by class id. mFamily names the family of classes the object belongs to
// (the address of something the family owns; null for none), so that a reader asking for one
// family never makes an object of another.
struct tClassFactoryEntry
{
    void* (*mCreate)(u32 argument) = nullptr;
    const void* mFamily = nullptr;
};

// Registering an id again with the same entry does nothing; with another entry it is a fatal
// error and the table keeps the first. A record class is registered under its own class id.
// Returns whether the table holds the given entry.
bool fRegisterRecordClass(tClassId id, const tRecordClass& record) noexcept;
bool fRegisterNativeClass(tClassId id, const tClassFactoryEntry& native) noexcept;

const tRecordClass* fFindRecordClass(tClassId id) noexcept;
// Whether any record class registered so far has a construction in place (mConstructAt).
bool fAnyRecordClassConstructs() noexcept;
const tClassFactoryEntry* fFindNativeClass(tClassId id) noexcept;
// The native class when it belongs to the family, else null.
const tClassFactoryEntry* fFindNativeClass(tClassId id, const void* family) noexcept;

// The hook table of a record class when the class belongs to the family whose root
// descriptor `family` is, else null.
const void* fFindFamilyOps(tClassId id, const tClassDescriptor& family) noexcept;

template <typename tOps>
const tOps* fFamilyOps(tClassId id) noexcept
{
    return static_cast<const tOps*>(fFindFamilyOps(id, tOps::fFamily()));
}

// The class-id look-ups of the stream readers and the load-in-place walk.
bool fIsTypeHashRegistered(u32 hash) noexcept;
// A new object of the native class, or null when the hash names none.
void* fConstructByTypeHash(u32 hash) noexcept;
// Constructs the record class in place; returns the object, or null when the hash names no
// record class.
void* fConstructInPlaceByTypeHash(u32 hash, void* object) noexcept;
} // namespace Ekr::Rtti
