#pragma once

// The engine's object factory, with its entries by type id, and the polymorphic streaming of
// objects through it. The factory owns its registered entries and, through them, their products;
// any thread may register, create and destroy under the factory's lock.

#include "nimbral/data/FactoryEntry.hpp"

#include "vorn/threads/CriticalSection.hpp"

namespace nimbral
{
class BitStream;
class DataContainer;
class LogContext;

// The engine's factory: entries by the type id of their product class. An entry unregistered while
// its products live is retired: it creates no more, destroys the rest, and goes with the last one.
// Registering the class again hands the retired entry's products to the new entry, which destroys
// them as its own. Entries come from the library's allocator and belong to the factory once
// registered.
class ObjectFactory
{
public:
    ObjectFactory() noexcept;
    // Stops being the current factory.
    ~ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    bool HasEntry(U32 typeId) noexcept;
    // An id already active keeps its entry (the new one is freed); a retired entry of the id is
    // freed. A null entry registers the id without one.
    EResult Register(U32 typeId, BaseFactoryEntry* entry) noexcept;
    EResult Unregister(U32 typeId) noexcept;
    TypedObject* Create(U32 typeId) noexcept;
    // Failed for null and for an object no entry of either map created.
    EResult Destroy(TypedObject* product) noexcept;
    // Destroys through the entry registered under the id (active or retired).
    EResult DestroyAs(U32 typeId, TypedObject* product) noexcept;
    // Frees every entry of both maps (and so their products).
    void Clear() noexcept;
    // At shutdown: logs each entry still registered and what leaks, then clears.
    void ReportLeaks(LogContext* context) noexcept;

    U32 GetRetiredCount() noexcept;
    // The live products of the entry registered under the id (active or retired); 0 for none.
    U32 GetLiveCount(U32 typeId) noexcept;

    // The factory of the running engine, which members that hold containers by type use (the
    // engine sets it while it exists; null for none).
    static void SetCurrent(ObjectFactory* factory) noexcept;
    // The current factory is the lookup's answer when it gives one (the engines install it, so that
    // each thread finds its own engine's factory), else the one set.
    using Lookup = ObjectFactory* (*)() noexcept;
    static void SetCurrentLookup(Lookup lookup) noexcept;
    static ObjectFactory* GetCurrent() noexcept;
    // The factory whose Create runs on this thread (so that a product's members use the factory
    // that made it), else the current one.
    static ObjectFactory* GetDefault() noexcept;

private:
    using EntryMap = Vorn::Map<U32, BaseFactoryEntry*>;

    Vorn::CriticalSection mLock;
    EntryMap mActive;
    EntryMap mRetired;
};

// The type id the factory files class T under: the id of T's own type name.
template <class T>
U32 GetFactoryTypeId() noexcept
{
    const DynamicType& type = T::GetStaticType();
    return type.GetEntry(type.GetDepth() - 1).GetId();
}

// Registers the entry for T unless the factory has one (the pattern of the default products).
template <class T>
EResult RegisterDefaultFactoryEntry(ObjectFactory& factory) noexcept
{
    const U32 id = GetFactoryTypeId<T>();
    if (factory.HasEntry(id))
        return EResult::Ok;
    auto* entry = NewObject<FactoryEntry<T>>();
    if (!entry)
        return EResult::Failed;
    return factory.Register(id, entry);
}

// Writes the object's most derived type id, the length in bits from the id to the end of the data
// (filled in afterwards), and the object's members. Failed when the stream had no room.
EResult SerializeObject(DataContainer& object, BitStream& stream) noexcept;
// Reads one object written by SerializeObject and creates it through the factory. The read always
// ends at the object's end when that lies within the data; an unknown type is skipped so, and any
// failure destroys the half-read object and answers Failed.
EResult DeserializeObject(DataContainer*& object, BitStream& stream, ObjectFactory& factory) noexcept;
} // namespace nimbral
