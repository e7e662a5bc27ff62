#pragma once

// The process-wide file of copy and free functions by class id, through which data of any factory
// class is copied via a base reference. Any thread may file and copy under its lock; the file lives
// for the process, and a copy belongs to whoever asked for it.

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include <type_traits>

namespace nimbral
{
// The functions that copy data of one class through a base reference and free such copies, filed
// by class id for the life of the process. A factory entry files its product class, so data of any
// class a factory can make can be copied; the copies come from the library's allocator and belong
// to their holder, so that they may outlive every factory (events freed late in shutdown).
class DataClassCopies
{
public:
    using CopyFunction = DataContainer* (*)(const DataContainer&) noexcept;
    using DeleteFunction = void (*)(DataContainer*) noexcept;

    template <class T>
    static void File() noexcept
    {
        static const bool filed = []
        {
            File(GetMostDerivedId(T::GetStaticType()), &CopyAs<T>, &DeleteAs<T>);
            return true;
        }();
        (void)filed;
    }
    // False (nothing found) for data of a class never filed.
    static bool Find(const DataContainer& data, CopyFunction& copy, DeleteFunction& destroy) noexcept;
    // A copy of data of a filed class, owned by the caller, who frees it with DestroyCopy; null
    // when the class is not filed or the copy cannot be made.
    static DataContainer* MakeCopy(const DataContainer& source) noexcept;
    static void DestroyCopy(DataContainer* copy) noexcept;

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

private:
    static U32 GetMostDerivedId(const DynamicType& type) noexcept
    {
        return type.GetEntry(type.GetDepth() - 1).GetId();
    }
    static void File(U32 typeId, CopyFunction copy, DeleteFunction destroy) noexcept;
};
} // namespace nimbral
