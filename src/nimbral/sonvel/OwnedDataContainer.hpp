#pragma once

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/EngineQueries.hpp"

#include <type_traits>

namespace nimbral::sonvel
{
// A data container of any class carried by an event. Events are copied when they are queued, so
// the container travels as a copy of its own, made and freed by functions of its class.
class OwnedDataContainer
{
public:
    OwnedDataContainer() noexcept = default;
    OwnedDataContainer(const OwnedDataContainer& other) noexcept { CopyFrom(other); }
    OwnedDataContainer& operator=(const OwnedDataContainer& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }
    ~OwnedDataContainer() { Reset(); }

    // Holds a copy of the container, whose class is T; false (and empty) when it cannot be made.
    template <class T>
    bool Set(const T& container) noexcept
    {
        Reset();
        mData = CopyAs<T>(container);
        if (mData)
        {
            mCopy = &CopyAs<T>;
            mDelete = &DeleteAs<T>;
        }
        return mData != nullptr;
    }
    // Holds a copy made by the engine's factory, for data whose class is known only at run time;
    // false (and empty) when the factory cannot make one.
    bool SetFactoryCopy(const DataContainer& container) noexcept
    {
        Reset();
        mData = CreateFactoryCopy(container);
        if (mData)
        {
            mCopy = &CreateFactoryCopy;
            mDelete = &DeleteFactoryCopy;
        }
        return mData != nullptr;
    }
    void Reset() noexcept
    {
        if (mData)
            mDelete(mData);
        mData = nullptr;
        mCopy = nullptr;
        mDelete = nullptr;
    }
    DataContainer* Get() const noexcept { return mData; }
    bool IsEmpty() const noexcept { return mData == nullptr; }

private:
    using CopyFunction = DataContainer* (*)(const DataContainer&) noexcept;
    using DeleteFunction = void (*)(DataContainer*) noexcept;

    // The copy keeps the touched flags of the source where the class can be assigned.
    template <class T>
    static DataContainer* CopyAs(const DataContainer& source) noexcept
    {
        T* copy = NewObject<T>();
        if (!copy)
            return nullptr;
        if constexpr (std::is_copy_assignable_v<T>)
            *copy = static_cast<const T&>(source);
        else
        {
            copy->AssignFrom(source);
            copy->SetTouched(source.IsTouched());
        }
        return copy;
    }
    template <class T>
    static void DeleteAs(DataContainer* data) noexcept
    {
        DeleteObject(static_cast<T*>(data));
    }
    static void DeleteFactoryCopy(DataContainer* data) noexcept { DestroyFactoryObject(data); }
    void CopyFrom(const OwnedDataContainer& other) noexcept
    {
        if (!other.mData)
            return;
        mData = other.mCopy(*other.mData);
        if (mData)
        {
            mCopy = other.mCopy;
            mDelete = other.mDelete;
        }
    }

    DataContainer* mData = nullptr;
    CopyFunction mCopy = nullptr;
    DeleteFunction mDelete = nullptr;
};
} // namespace nimbral::sonvel
