#pragma once

// The data container an event carries, as its own copy or shared with its sender, and the form an
// object notification carries. An owned copy is made and freed by functions filed for its class; a
// shared one stays its sender's, which keeps it alive while a handler on the raising thread takes
// it.

#include "nimbral/data/DataClassCopies.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
// A data container of any class carried by an event. Events are copied when they are queued, so
// the container travels as a copy of its own, made and freed by functions of its class. An event
// that stays in its sender's storage may instead share the sender's container (Share): it never
// frees a shared one, while every copy of it holds and frees a copy of its own.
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
        FileClass<T>();
        mData = DataClassCopies::CopyAs<T>(container);
        if (mData)
        {
            mCopy = &DataClassCopies::CopyAs<T>;
            mDelete = &DataClassCopies::DeleteAs<T>;
        }
        return mData != nullptr;
    }
    // Points at the caller's container without taking it over; the caller keeps it alive and
    // unchanged while this holder or its event is in use. Copies of the holder own copies.
    template <class T>
    void Share(const T& container) noexcept
    {
        Reset();
        FileClass<T>();
        mData = const_cast<T*>(&container);
        mCopy = &DataClassCopies::CopyAs<T>;
        mDelete = &DataClassCopies::DeleteAs<T>;
        mShared = true;
    }
    // Shares data whose class is known only at run time, whose copies are then made by the
    // functions filed for its class; false (and empty) when none are filed.
    bool ShareFiled(const DataContainer& container) noexcept;
    bool IsShared() const noexcept { return mShared; }
    // Holds a copy of data whose class is known only at run time, made by the functions filed
    // for its class; false (and empty) when none are filed or the copy fails.
    bool SetCopy(const DataContainer& container) noexcept;
    // The rule of the events' initialisers: a copy of the source's own class (filed), or empty when
    // there is no source or no copy can be made.
    void SetCopyOf(const DataContainer* source) noexcept
    {
        if (source)
            SetCopy(*source);
        else
            Reset();
    }
    // The same for a list: one entry per source, empty where that source gives no copy.
    static void CopyList(Vorn::Vector<OwnedDataContainer>& list, const DataContainer* const* sources,
                         U32 count) noexcept;
    // A copy of data of a filed class, owned by the caller, who frees it with DestroyCopy; null
    // when the class is not filed.
    static DataContainer* MakeCopy(const DataContainer& source) noexcept;
    static void DestroyCopy(DataContainer* copy) noexcept;
    // Whether data of this class can be copied through a base reference (its class is filed).
    static bool CanCopy(const DataContainer& source) noexcept;
    // Files the copy functions of class T (done by Set<T> and by every factory entry of T), so
    // that data of class T can be carried through a base reference.
    template <class T>
    static void FileClass() noexcept
    {
        DataClassCopies::File<T>();
    }
    void Reset() noexcept
    {
        if (mData && !mShared)
            mDelete(mData);
        mData = nullptr;
        mCopy = nullptr;
        mDelete = nullptr;
        mShared = false;
    }
    DataContainer* Get() const noexcept { return mData; }
    bool IsEmpty() const noexcept { return mData == nullptr; }

    // Takes over data made by its class's filed copy function (DataClassCopies), with that
    // class's functions; null leaves the holder empty.
    void Adopt(DataContainer* data, DataClassCopies::CopyFunction copy,
               DataClassCopies::DeleteFunction destroy) noexcept
    {
        Reset();
        if (data)
        {
            mData = data;
            mCopy = copy;
            mDelete = destroy;
        }
    }
    // Takes over what the other holds, which is left empty.
    void Take(OwnedDataContainer& other) noexcept
    {
        if (this == &other)
            return;
        Reset();
        mData = other.mData;
        mCopy = other.mCopy;
        mDelete = other.mDelete;
        mShared = other.mShared;
        other.mData = nullptr;
        other.mCopy = nullptr;
        other.mDelete = nullptr;
        other.mShared = false;
    }

private:
    using CopyFunction = DataClassCopies::CopyFunction;
    using DeleteFunction = DataClassCopies::DeleteFunction;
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
    bool mShared = false;
};
// The data container an object notification carries (a delivered message, a memento). The
// notification as raised points at the replication's container, which lives while a handler on
// the raising thread takes the notification at once. A copy, made when the notification is queued
// for a handler on another thread, holds a copy of its own, made and freed by the functions filed
// for the container's class (every class a factory makes is filed), because the replication
// reuses, changes or frees its container as soon as the notification is raised. For a class never
// filed the copy carries nothing.
class CarriedDataContainer
{
public:
    CarriedDataContainer() noexcept = default;
    CarriedDataContainer(const CarriedDataContainer& other) noexcept { CopyFrom(other); }
    CarriedDataContainer& operator=(const CarriedDataContainer& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }
    // Points at the raiser's container.
    CarriedDataContainer& operator=(const DataContainer* shared) noexcept
    {
        Reset();
        mData = shared;
        return *this;
    }
    ~CarriedDataContainer() { Reset(); }

    operator const DataContainer*() const noexcept { return mData; }
    const DataContainer* operator->() const noexcept { return mData; }
    const DataContainer& operator*() const noexcept { return *mData; }
    const DataContainer* Get() const noexcept { return mData; }
    bool IsOwned() const noexcept { return mOwned; }

private:
    void CopyFrom(const CarriedDataContainer& other) noexcept
    {
        if (!other.mData)
            return;
        mData = OwnedDataContainer::MakeCopy(*other.mData);
        mOwned = mData != nullptr;
    }
    void Reset() noexcept
    {
        if (mOwned)
            OwnedDataContainer::DestroyCopy(const_cast<DataContainer*>(mData));
        mData = nullptr;
        mOwned = false;
    }

    const DataContainer* mData = nullptr;
    bool mOwned = false;
};
} // namespace nimbral::sonvel
