/*
 * Creates and destroys objects by type id through two maps: active entries create and destroy,
 * retired ones only destroy what they still have alive. Register and Unregister move an id between
 * the maps so that it stands in one of them at a time. One lock covers both maps and stays held
 * while products are built and destroyed, so a product may call back into the factory on the same
 * thread. The streaming functions at the end put a 64-bit header before an object's members and
 * use the factory to rebuild the object from it.
 */
#include "nimbral/data/ObjectFactory.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/data/DataContainer.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <atomic>

namespace nimbral
{
namespace
{
void FreeEntry(BaseFactoryEntry* entry) noexcept
{
    DeleteObject(entry);
}

std::atomic<ObjectFactory*> gCurrentFactory{nullptr};
std::atomic<ObjectFactory::Lookup> gCurrentLookup{nullptr};
// Set while a Create runs on this thread and null otherwise, so GetDefault can answer with the
// factory at work without passing it to constructors.
thread_local ObjectFactory* tCreatingFactory = nullptr;

// Frees every entry of the map. Each leaves the map before it goes, so that products destroying
// products of their own through the factory meanwhile never reach a freed entry.
void FreeEntries(Vorn::Map<U32, BaseFactoryEntry*>& entries) noexcept
{
    // Begin is asked for again in each round, because freeing an entry can change the map and
    // leave a kept iterator stale.
    while (!entries.IsEmpty())
    {
        auto first = entries.Begin();
        BaseFactoryEntry* entry = first->second;
        entries.Erase(first);
        FreeEntry(entry);
    }
}

// Writes one of two shapes. With a middle text it is first, count, middle, name, as in "Leaking 2
// entries of type X"; without one the count is ignored and the closing words follow the name.
void WriteFactoryLine(LogContext* context, const char* first, U32 count, const char* middle,
                      const char* name) noexcept
{
    const NameId& channel = LogChannel(LOG_MEMORY);
    if (!context || !context->GetLogOutput() || !Logger::IsEnabled(context, channel, LOG_ERROR))
        return;
    LogLine line(context);
    if (!line)
        return;
    *line << first;
    if (middle)
        *line << count << middle;
    *line << name;
    if (!middle)
        *line << "> has not been unregistered";
    line.Write(channel, LOG_ERROR);
}
} // namespace

ObjectFactory::ObjectFactory() noexcept
    : mActive(Vorn::GetDefaultAllocator(), true), mRetired(Vorn::GetDefaultAllocator(), true)
{
}

ObjectFactory::~ObjectFactory()
{
    ObjectFactory* self = this;
    // Clears the current pointer only if it still names this factory, so one set later stays. The
    // exchange writes to its first argument on failure, hence the local copy of this.
    gCurrentFactory.compare_exchange_strong(self, nullptr);
    Clear();
}

void ObjectFactory::SetCurrent(ObjectFactory* factory) noexcept
{
    gCurrentFactory.store(factory);
}

void ObjectFactory::SetCurrentLookup(Lookup lookup) noexcept
{
    gCurrentLookup.store(lookup);
}

ObjectFactory* ObjectFactory::GetCurrent() noexcept
{
    if (const Lookup lookup = gCurrentLookup.load())
        if (ObjectFactory* found = lookup())
            return found;
    return gCurrentFactory.load();
}

ObjectFactory* ObjectFactory::GetDefault() noexcept
{
    return tCreatingFactory ? tCreatingFactory : GetCurrent();
}

bool ObjectFactory::HasEntry(U32 typeId) noexcept
{
    Vorn::ScopedLock scope(&mLock);
    // An id registered with a null entry counts as present here, although Create answers null for
    // it.
    return mActive.Contains(typeId);
}

EResult ObjectFactory::Register(U32 typeId, BaseFactoryEntry* entry) noexcept
{
    Vorn::ScopedLock scope(&mLock);
    auto active = mActive.Find(typeId);
    if (active != mActive.End())
    {
        // Registering the same pointer again must not free it, since the map still holds it.
        if (entry != active->second)
            FreeEntry(entry);
        return EResult::Ok;
    }
    if (!mActive.Insert(typeId, entry).second)
    {
        FreeEntry(entry);
        return EResult::Ok;
    }
    auto retired = mRetired.Find(typeId);
    if (retired != mRetired.End())
    {
        // The retired entry's products stay alive and destroyable through the new entry.
        BaseFactoryEntry* old = retired->second;
        mRetired.Erase(retired);
        // Adoption has to come before the old entry is freed, because freeing an entry takes its
        // remaining products with it.
        if (entry)
            entry->Adopt(*old);
        FreeEntry(old);
    }
    return EResult::Ok;
}

EResult ObjectFactory::Unregister(U32 typeId) noexcept
{
    Vorn::ScopedLock scope(&mLock);
    auto active = mActive.Find(typeId);
    if (active == mActive.End())
        return EResult::Ok;
    BaseFactoryEntry* entry = active->second;
    mActive.Erase(active);
    // With one product alive the entry moves to the retired map; with none it falls through and is
    // freed at once.
    if (entry && entry->GetLiveCount() != 0 && mRetired.Insert(typeId, entry).second)
        return EResult::Ok;
    FreeEntry(entry);
    return EResult::Ok;
}

TypedObject* ObjectFactory::Create(U32 typeId) noexcept
{
    Vorn::ScopedLock scope(&mLock);
    auto active = mActive.Find(typeId);
    if (active == mActive.End() || !active->second)
        return nullptr;
    // The previous value is put back afterwards, so creations can nest: if a product of factory A
    // creates through B while being built, GetDefault answers B inside and A again after.
    ObjectFactory* outer = tCreatingFactory;
    tCreatingFactory = this;
    TypedObject* product = active->second->Create();
    tCreatingFactory = outer;
    return product;
}

EResult ObjectFactory::Destroy(TypedObject* product) noexcept
{
    // Looks up by the object's own class. A product filed under some other id has to go through
    // DestroyAs with that id.
    return product ? DestroyAs(GetMostDerivedTypeId(*product), product) : EResult::Failed;
}

EResult ObjectFactory::DestroyAs(U32 typeId, TypedObject* product) noexcept
{
    if (!product)
        return EResult::Failed;
    Vorn::ScopedLock scope(&mLock);
    auto active = mActive.Find(typeId);
    // An active entry's answer is final, and the retired map is asked only when the id is not
    // active.
    if (active != mActive.End())
        return active->second && active->second->Destroy(product) ? EResult::Ok : EResult::Failed;
    auto retired = mRetired.Find(typeId);
    if (retired == mRetired.End())
        return EResult::Failed;
    BaseFactoryEntry* entry = retired->second;
    if (!entry->Destroy(product))
        return EResult::Failed;
    // The product's own destruction may have changed the map.
    retired = mRetired.Find(typeId);
    // The pointer is compared before the live count is read, so the entry is touched only if the
    // map still holds it.
    if (retired != mRetired.End() && retired->second == entry && entry->GetLiveCount() == 0)
    {
        mRetired.Erase(retired);
        FreeEntry(entry);
    }
    return EResult::Ok;
}

void ObjectFactory::Clear() noexcept
{
    Vorn::ScopedLock scope(&mLock);
    FreeEntries(mActive);
    FreeEntries(mRetired);
}

void ObjectFactory::ReportLeaks(LogContext* context) noexcept
{
    {
        Vorn::ScopedLock scope(&mLock);
        for (auto& item : mActive)
        {
            const char* text = NameRegistry::Register(item.first, nullptr, false);
            const char* name = text ? text : "";
            WriteFactoryLine(context, "Dynamic type <", 0, nullptr, name);
            // A null entry gets the line above but has no products to count.
            if (item.second && item.second->GetLiveCount() != 0)
                WriteFactoryLine(context, "Leaking ", item.second->GetLiveCount(), " entries of type ", name);
        }
        for (auto& item : mRetired)
        {
            const char* text = NameRegistry::Register(item.first, nullptr, false);
            // Unregister retires only entries that are not null, so no check is needed here.
            WriteFactoryLine(context, "Leaking ", item.second->GetLiveCount(), " entries of type ",
                             text ? text : "");
        }
    }
    Clear();
}

U32 ObjectFactory::GetRetiredCount() noexcept
{
    Vorn::ScopedLock scope(&mLock);
    return mRetired.Count();
}

U32 ObjectFactory::GetLiveCount(U32 typeId) noexcept
{
    Vorn::ScopedLock scope(&mLock);
    auto active = mActive.Find(typeId);
    if (active != mActive.End())
        return active->second ? active->second->GetLiveCount() : 0;
    auto retired = mRetired.Find(typeId);
    return retired != mRetired.End() ? retired->second->GetLiveCount() : 0;
}

EResult SerializeObject(DataContainer& object, BitStream& stream) noexcept
{
    const U32 start = stream.GetWritePosition();
    // The zero holds the place of the length, which is known only after the members are written.
    // Failures rewind to start, so no partial object stays in the stream.
    if (!stream.WriteU32(GetMostDerivedTypeId(object)) || !stream.WriteU32(0))
    {
        stream.SetWritePosition(start);
        return EResult::Failed;
    }
    const EResult written = SerializeDataContainer(object, stream);
    if (written.HasFailed())
    {
        stream.SetWritePosition(start);
        return written;
    }
    const U32 end = stream.GetWritePosition();
    // The length sits 32 bits in, after the id, and counts the header too: an object at 0 with 40
    // bits of members ends at 104 and stores 104.
    stream.SetWritePosition(start + 32);
    stream.WriteU32(end - start);
    stream.SetWritePosition(end);
    return EResult::Ok;
}

EResult DeserializeObject(DataContainer*& object, BitStream& stream, ObjectFactory& factory) noexcept
{
    object = nullptr;
    const U32 start = stream.GetReadPosition();
    U32 typeId = 0;
    U32 length = 0;
    if (!stream.ReadU32(typeId) || !stream.ReadU32(length))
        return EResult::Failed;
    // Summed in 64 bits so that a huge length cannot wrap: 64 + 0xFFFFFFFF would become 63 in 32
    // bits and pass the check against the data's end.
    const U64 end = U64(start) + length;
    // A length that does not cover its own header or runs past the data leaves the position as it is.
    if (length < 64 || end > stream.GetWritePosition())
        return EResult::Failed;

    TypedObject* created = factory.Create(typeId);
    if (!created)
    {
        // Moving to the end lets the caller go on with the next object.
        stream.SetReadPosition(U32(end));
        return EResult::Failed;
    }
    if (!IsA<DataContainer>(*created))
    {
        // The product's class may differ from the id it was filed under, so it is destroyed by
        // that id.
        factory.DestroyAs(typeId, created);
        stream.SetReadPosition(U32(end));
        return EResult::Failed;
    }
    auto* container = static_cast<DataContainer*>(created);
    // The members may read no further than the object's own end.
    BitStream data(stream.GetCapacityBits() / 8, U32(end), stream.GetData());
    data.SetReadPosition(start + 64);
    const EResult read = DeserializeDataContainer(*container, data);
    // Set from the header and not from what the members consumed, so bits they left unread are
    // skipped.
    stream.SetReadPosition(U32(end));
    if (read.HasFailed() || data.GetReadPosition() > end)
    {
        factory.DestroyAs(typeId, created);
        return EResult::Failed;
    }
    object = container;
    return EResult::Ok;
}
} // namespace nimbral
