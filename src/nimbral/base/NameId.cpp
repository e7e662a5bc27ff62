/*
 * Turns names into ids and keeps one text per id for the life of the process. Constructing an
 * interned name puts its text in the static pool, then registers that pointer; a name that isn't
 * interned goes straight to registration. Registration uses the map once an acquire has built it
 * and the pool until then. One spin lock word guards both stores, so whoever touches the pool or
 * the map must hold it.
 */
#include "nimbral/base/NameId.hpp"

#include "nimbral/base/Crc.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include "vorn/containers/Map.hpp"

#include <cstring>
#include <new>

namespace nimbral
{
using Vorn::U32;

ScopedSpinLock::ScopedSpinLock(std::atomic<U32>& word, bool enabled) noexcept : mWord(word), mEnabled(enabled)
{
    if (!mEnabled)
        return;
    for (;;)
    {
        // Reset on each pass, because a failed exchange writes the value it saw here. Left at 1,
        // the next try would swap 1 for 1 and enter while another thread holds the lock.
        U32 expected = 0;
        if (mWord.compare_exchange_weak(expected, 1, std::memory_order_acquire))
            return;
    }
}

ScopedSpinLock::~ScopedSpinLock()
{
    if (mEnabled)
        mWord.store(0, std::memory_order_release);
}

StaticNamePool::StaticNamePool() noexcept
{
    for (U32 i = 0; i < MAX_ENTRIES; ++i)
    {
        mIds[i] = NameId::NONE;
        mTexts[i] = nullptr;
    }
    std::memset(mTextArea, 0, sizeof(mTextArea));
}

StaticNamePool& StaticNamePool::Instance() noexcept
{
    // Never destroyed: texts handed out from it stay valid through static destruction.
    alignas(StaticNamePool) static unsigned char storage[sizeof(StaticNamePool)];
    static StaticNamePool* pool = new (storage) StaticNamePool();
    return *pool;
}

const char* StaticNamePool::Find(U32 id) const noexcept
{
    for (U32 i = 0; i < mCount; ++i)
        if (mIds[i] == id)
            return mTexts[i];
    return nullptr;
}

const char* StaticNamePool::Add(U32 id, const char* text) noexcept
{
    const size_t length = std::strlen(text);
    // Callers look the id up first, since nothing here rejects a duplicate.
    if (mCount >= MAX_ENTRIES || mUsed + length + 1 >= TEXT_BYTES)
        return nullptr;
    char* copy = mTextArea + mUsed;
    std::memcpy(copy, text, length + 1);
    // The terminator is counted: "abc" added at offset 10 fills bytes 10 to 13 and leaves the
    // offset at 14.
    mUsed += U32(length + 1);
    mIds[mCount] = id;
    mTexts[mCount] = copy;
    ++mCount;
    return copy;
}

namespace
{
struct RegistryEntry
{
    bool isStatic = false;
    const char* text = nullptr;
};

struct Registry
{
    std::atomic<U32> lock{0};
    U32 users = 0;
    Vorn::Map<U32, RegistryEntry>* map = nullptr;
};

Registry& TheRegistry() noexcept
{
    static Registry registry;
    return registry;
}

const char* CopyText(const char* text) noexcept
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(AllocateBytes(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

const char* NameRegistry::Register(U32 id, const char* text, bool isStatic, bool lock) noexcept
{
    Registry& registry = TheRegistry();
    ScopedSpinLock guard(registry.lock, lock);
    if (registry.map)
    {
        // The first text registered for an id wins. An entry whose text is null, left by a failed
        // copy, counts as absent and is filled by a later call.
        auto found = registry.map->Find(id);
        if (found != registry.map->End() && found->second.text)
            return found->second.text;
        if (!text)
            return nullptr;
        RegistryEntry* entry = registry.map->FindOrInsert(id);
        if (!entry)
            return nullptr;
        entry->isStatic = isStatic;
        // A static text must outlive the process's use of it, as only its pointer is kept.
        entry->text = isStatic ? text : CopyText(text);
        return entry->text;
    }
    StaticNamePool& pool = StaticNamePool::Instance();
    if (const char* known = pool.Find(id))
        return known;
    if (!text)
        return nullptr;
    return pool.Add(id, text);
}

void NameRegistry::Acquire() noexcept
{
    Registry& registry = TheRegistry();
    ScopedSpinLock guard(registry.lock);
    // Counted even if the map can't be allocated; names then keep going to the pool and the next
    // acquire tries again.
    ++registry.users;
    if (registry.map)
        return;
    registry.map = Vorn::New<Vorn::Map<U32, RegistryEntry>>(GetAllocator(), GetAllocator());
    if (!registry.map)
        return;
    const StaticNamePool& pool = StaticNamePool::Instance();
    // Pool texts never move, so the map shares their pointers instead of copying.
    for (U32 i = 0; i < pool.Count(); ++i)
        if (RegistryEntry* entry = registry.map->FindOrInsert(pool.GetId(i)))
            *entry = {true, pool.GetText(i)};
}

void NameRegistry::Release() noexcept
{
    Registry& registry = TheRegistry();
    ScopedSpinLock guard(registry.lock);
    // An unmatched release at zero leaves the count there rather than wrapping it.
    if (registry.users)
        --registry.users;
}

U32 NameRegistry::GetUserCount() noexcept
{
    Registry& registry = TheRegistry();
    ScopedSpinLock guard(registry.lock);
    return registry.users;
}

NameId::NameId(const char* name, bool caseInsensitive, bool intern) noexcept
{
    if (!name || !*name)
        return;
    mId = caseInsensitive ? ComputeNameCrcNoCase(name) : ComputeNameCrc(name);
    const char* text = name;
    if (intern)
    {
        // Interning happens during single-threaded start-up; later names take the registry's lock.
        Registry& registry = TheRegistry();
        // The lock isn't recursive: this guard must end with the block, before Register takes the
        // same lock, or the thread would spin forever.
        ScopedSpinLock guard(registry.lock);
        StaticNamePool& pool = StaticNamePool::Instance();
        text = pool.Find(mId);
        if (!text)
            text = pool.Add(mId, name);
    }
    // With the pool full the name keeps its id but has no text.
    mText = text ? NameRegistry::Register(mId, text, intern, true) : nullptr;
}

NameId NameId::FromId(U32 id) noexcept
{
    NameId name;
    name.mId = id;
    name.mText = id == NONE ? nullptr : NameRegistry::Register(id, nullptr, false);
    return name;
}
} // namespace nimbral
