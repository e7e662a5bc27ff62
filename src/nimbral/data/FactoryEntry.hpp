#pragma once

// The factory entries that create and destroy the products of one class and keep the set still
// alive. An entry owns its live products and belongs to the factory once registered, which
// serialises its use under the factory's lock.

#include "nimbral/base/EResult.hpp"
#include "nimbral/data/DataClassCopies.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/types/DynamicType.hpp"
#include "nimbral/types/FactoryEntryName.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
// Creates and destroys the products of one class and keeps the set of those still alive.
class BaseFactoryEntry : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(BaseFactoryEntry, "nimbral::BaseFactoryEntry", void)

    // A new product, or null when the allocation fails.
    virtual TypedObject* Create() noexcept = 0;
    // Destroys a live product of this entry; false (and nothing done) for any other object.
    virtual bool Destroy(TypedObject* product) noexcept = 0;
    virtual void DestroyAll() noexcept = 0;
    virtual U32 GetLiveCount() const noexcept = 0;
    // Takes over the live products of another entry of the same product class, which then holds
    // none; false (and nothing moved) for an entry of another class.
    virtual bool Adopt(BaseFactoryEntry& other) noexcept = 0;
};

// The entry for products of class T, which come from the second allocator slot. A data class is
// filed for copying (DataClassCopies) when its first entry is made.
template <class T>
class FactoryEntry : public BaseFactoryEntry
{
public:
    static const DynamicType& GetStaticType() noexcept
    {
        static const DynamicType type(FactoryEntryName<T>(), &BaseFactoryEntry::GetStaticType());
        return type;
    }
    const DynamicType& GetType() const noexcept override { return GetStaticType(); }

    FactoryEntry() noexcept : mLive(Vorn::GetDefaultAllocator(), true)
    {
        if constexpr (std::is_base_of_v<DataContainer, T>)
            DataClassCopies::File<T>();
    }
    ~FactoryEntry() override { DestroyAll(); }
    FactoryEntry(const FactoryEntry&) = delete;
    FactoryEntry& operator=(const FactoryEntry&) = delete;

    TypedObject* Create() noexcept override
    {
        T* product = Vorn::New<T>(GetSecondAllocator());
        if (product && !mLive.Insert(product).second)
        {
            Vorn::Delete(product, GetSecondAllocator());
            return nullptr;
        }
        return product;
    }

    // The product counts as live until it is gone, so that products it destroys meanwhile never
    // leave the entry without products (a retired entry goes with its last one).
    bool Destroy(TypedObject* product) noexcept override
    {
        T* typed = static_cast<T*>(product);
        if (!product || mLive.Find(typed) == mLive.End())
            return false;
        Vorn::Delete(typed, GetSecondAllocator());
        mLive.EraseKey(typed);
        return true;
    }

    // A product may destroy products of its own through the factory while it goes (a container
    // holding another): each leaves the set before it is destroyed, so such a call never meets a
    // product twice.
    void DestroyAll() noexcept override
    {
        while (!mLive.IsEmpty())
        {
            auto first = mLive.Begin();
            T* product = *first;
            mLive.Erase(first);
            Vorn::Delete(product, GetSecondAllocator());
        }
    }

    U32 GetLiveCount() const noexcept override { return mLive.Count(); }

    bool Adopt(BaseFactoryEntry& other) noexcept override
    {
        if (&other == this || !IsA<FactoryEntry>(other))
            return false;
        auto& same = static_cast<FactoryEntry&>(other);
        for (T* product : same.mLive)
            mLive.Insert(product);
        same.mLive.Clear();
        return true;
    }

private:
    Vorn::Set<T*> mLive;
};
} // namespace nimbral
