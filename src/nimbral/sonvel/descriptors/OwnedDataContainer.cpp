#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"

namespace nimbral::sonvel
{
DataContainer* OwnedDataContainer::MakeCopy(const DataContainer& source) noexcept
{
    return DataClassCopies::MakeCopy(source);
}

void OwnedDataContainer::DestroyCopy(DataContainer* copy) noexcept
{
    DataClassCopies::DestroyCopy(copy);
}

bool OwnedDataContainer::CanCopy(const DataContainer& source) noexcept
{
    CopyFunction copy = nullptr;
    DeleteFunction destroy = nullptr;
    return DataClassCopies::Find(source, copy, destroy);
}

void OwnedDataContainer::CopyList(Vorn::Vector<OwnedDataContainer>& list, const DataContainer* const* sources,
                                  U32 count) noexcept
{
    list.Clear();
    list.Reserve(count, true);
    for (U32 i = 0; i < count; ++i)
    {
        if (!list.PushBack(OwnedDataContainer()))
            return;
        list[i].SetCopyOf(sources[i]);
    }
}

bool OwnedDataContainer::ShareFiled(const DataContainer& container) noexcept
{
    Reset();
    CopyFunction copy = nullptr;
    DeleteFunction destroy = nullptr;
    if (!DataClassCopies::Find(container, copy, destroy))
        return false;
    mData = const_cast<DataContainer*>(&container);
    mCopy = copy;
    mDelete = destroy;
    mShared = true;
    return true;
}

bool OwnedDataContainer::SetCopy(const DataContainer& container) noexcept
{
    Reset();
    CopyFunction copy = nullptr;
    DeleteFunction destroy = nullptr;
    if (!DataClassCopies::Find(container, copy, destroy))
        return false;
    mData = copy(container);
    if (mData)
    {
        mCopy = copy;
        mDelete = destroy;
    }
    return mData != nullptr;
}
} // namespace nimbral::sonvel
