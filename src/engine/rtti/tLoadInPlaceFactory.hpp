#pragma once

// The load-in-place constructor table: for each class id a compiled file may name, the two
// functions that make an object of that class. `create` allocates the object from the engine
// heap and constructs it; `construct in place` constructs it in memory the caller provides,
// which must lie inside an image or in a block the loader owns (records are never made on
// the stack or as statics). Flag 0 picks the ordinary constructor (a fresh object: zeroed
// but for its class id), flag 1 the load-in-place constructor (stored bytes kept as read).
// Null memory, or a failed allocation, gives null.
//
// Registering an id that already has an entry replaces the entry's two functions and keeps
// the one entry; a look-up never inserts.

#include "engine/base/core/Types.hpp"
#include "engine/rtti/tClassId.hpp"
#include "engine/rtti/tDescribe.hpp"

namespace Ekr::Rtti
{
// The two constructor flags.
constexpr u32 cOrdinaryConstruction = 0;
constexpr u32 cLoadInPlaceConstruction = 1;

struct tLoadInPlaceFactory
{
    // Each function is handed the class id the entry is registered under.
    void* (*mCreate)(tClassId id, u32 flag) noexcept = nullptr;
    void* (*mConstructInPlace)(tClassId id, void* memory, u32 flag) noexcept = nullptr;
    // Made by fRecordFactory: constructing in place with the load-in-place constructor runs
    // the record class's mConstructAt and nothing else.
    bool mIsRecordFactory = false;
};

// The entry of one class id, bound to it.
class tLoadInPlaceConstructor
{
public:
    tLoadInPlaceConstructor() noexcept = default;
    tLoadInPlaceConstructor(tClassId id, const tLoadInPlaceFactory& factory) noexcept
        : mId(id), mFactory(factory)
    {
    }

    explicit operator bool() const noexcept { return mFactory.mConstructInPlace != nullptr; }
    tClassId fClassId() const noexcept { return mId; }
    bool fIsRecordFactory() const noexcept { return mFactory.mIsRecordFactory; }

    // A new object from the engine heap, freed with fDestroyLoadInPlaceObject; null when the
    // allocation fails or the entry is empty.
    void* fCreate(u32 flag) const noexcept
    {
        return mFactory.mCreate != nullptr ? mFactory.mCreate(mId, flag) : nullptr;
    }
    // The object constructed at `memory`; null for null memory or an empty entry.
    void* fConstructAt(void* memory, u32 flag) const noexcept
    {
        return mFactory.mConstructInPlace != nullptr && memory != nullptr
                   ? mFactory.mConstructInPlace(mId, memory, flag)
                   : nullptr;
    }

private:
    tClassId mId = 0;
    tLoadInPlaceFactory mFactory;
};

void fRegisterLoadInPlaceConstructor(tClassId id, const tLoadInPlaceFactory& factory) noexcept;
// The entry of the id; an empty one (false) when none is registered.
tLoadInPlaceConstructor fFindLoadInPlaceFactory(tClassId id) noexcept;
u32 fLoadInPlaceFactoryCount() noexcept;
// Whether an entry registered so far holds a factory other than a record class's
// (fRecordFactory): constructing through it may do more than the record class's hook.
bool fAnyLoadInPlaceFactoryBeyondRecords() noexcept;

// A zeroed block of `size` bytes from the engine heap, 16-byte aligned, and its release.
void* fAllocateLoadInPlaceObject(u32 size) noexcept;
void fDestroyLoadInPlaceObject(void* object) noexcept;

namespace Detail
{
void* fConstructRecordAt(tClassId id, void* memory, u32 size, u32 flag) noexcept;
} // namespace Detail

// The factory of the stored record class R: its objects are sizeof(R) bytes whose first word
// holds the class id; the record class registered under the id (if it has one) gives a fresh
// object its run-time state.
template <typename R>
constexpr tLoadInPlaceFactory fRecordFactory() noexcept
{
    static_assert(sizeof(R) >= sizeof(tClassId), "a polymorphic record starts with its class id");
    tLoadInPlaceFactory factory;
    factory.mIsRecordFactory = true;
    factory.mConstructInPlace = [](tClassId id, void* memory, u32 flag) noexcept -> void* {
        return Detail::fConstructRecordAt(id, memory, static_cast<u32>(sizeof(R)), flag);
    };
    factory.mCreate = [](tClassId id, u32 flag) noexcept -> void* {
        void* memory = fAllocateLoadInPlaceObject(static_cast<u32>(sizeof(R)));
        return memory != nullptr ? Detail::fConstructRecordAt(id, memory, static_cast<u32>(sizeof(R)), flag)
                                 : nullptr;
    };
    return factory;
}

// Registers the factory of R under the class id of R's descriptor.
template <typename R>
void fRegisterRecordFactory() noexcept
{
    fRegisterLoadInPlaceConstructor(fDescriptorOf<R>().fClassId(), fRecordFactory<R>());
}
} // namespace Ekr::Rtti
