#pragma once

#include "nimbral/base/EResult.hpp"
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
};

// The entry for products of class T, which come from the second allocator slot.
template <class T>
class FactoryEntry : public BaseFactoryEntry
{
public:
    static const DynamicType& GetStaticType() noexcept
    {
        static DynamicType type;
        if (!type.IsBuilt())
            type.Init(FactoryEntryName<T>(), &BaseFactoryEntry::GetStaticType());
        return type;
    }
    const DynamicType& GetType() const noexcept override { return GetStaticType(); }

    FactoryEntry() noexcept : mLive(Vorn::GetDefaultAllocator(), true) {}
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

    bool Destroy(TypedObject* product) noexcept override
    {
        T* typed = static_cast<T*>(product);
        auto found = mLive.Find(typed);
        if (!product || found == mLive.End())
            return false;
        mLive.Erase(found);
        Vorn::Delete(typed, GetSecondAllocator());
        return true;
    }

    void DestroyAll() noexcept override
    {
        for (T* product : mLive)
            Vorn::Delete(product, GetSecondAllocator());
        mLive.Clear();
    }

    U32 GetLiveCount() const noexcept override { return mLive.Count(); }

private:
    Vorn::Set<T*> mLive;
};
} // namespace nimbral
