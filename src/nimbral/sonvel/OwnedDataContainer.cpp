#include "nimbral/sonvel/OwnedDataContainer.hpp"

#include <mutex>
#include <unordered_map>

namespace nimbral::sonvel
{
namespace
{
struct OwnedDataClass
{
    DataContainer* (*copy)(const DataContainer&) noexcept;
    void (*destroy)(DataContainer*) noexcept;
};

// The copy functions by class id, for the life of the process (never destroyed, so that events
// freed late in shutdown still find them).
struct OwnedDataClasses
{
    std::mutex lock;
    std::unordered_map<U32, OwnedDataClass> byId;
};

OwnedDataClasses& GetOwnedDataClasses() noexcept
{
    static OwnedDataClasses* classes = new OwnedDataClasses;
    return *classes;
}

// False for data of a class that was never filed.
bool OwnedDataClassOf(const DataContainer& data, OwnedDataClass& found) noexcept
{
    OwnedDataClasses& classes = GetOwnedDataClasses();
    std::lock_guard<std::mutex> guard(classes.lock);
    auto it = classes.byId.find(GetMostDerivedTypeId(data));
    if (it == classes.byId.end())
        return false;
    found = it->second;
    return true;
}
} // namespace

void OwnedDataContainer::FileClass(U32 typeId, CopyFunction copy, DeleteFunction destroy) noexcept
{
    OwnedDataClasses& classes = GetOwnedDataClasses();
    std::lock_guard<std::mutex> guard(classes.lock);
    classes.byId.emplace(typeId, OwnedDataClass{copy, destroy});
}

DataContainer* OwnedDataContainer::MakeCopy(const DataContainer& source) noexcept
{
    OwnedDataClass found{};
    return OwnedDataClassOf(source, found) ? found.copy(source) : nullptr;
}

void OwnedDataContainer::DestroyCopy(DataContainer* copy) noexcept
{
    OwnedDataClass found{};
    if (copy && OwnedDataClassOf(*copy, found))
        found.destroy(copy);
}

bool OwnedDataContainer::ShareFiled(const DataContainer& container) noexcept
{
    Reset();
    OwnedDataClass found{};
    if (!OwnedDataClassOf(container, found))
        return false;
    mData = const_cast<DataContainer*>(&container);
    mCopy = found.copy;
    mDelete = found.destroy;
    mShared = true;
    return true;
}

bool OwnedDataContainer::SetCopy(const DataContainer& container) noexcept
{
    Reset();
    OwnedDataClass found{};
    if (!OwnedDataClassOf(container, found))
        return false;
    mData = found.copy(container);
    if (mData)
    {
        mCopy = found.copy;
        mDelete = found.destroy;
    }
    return mData != nullptr;
}
} // namespace nimbral::sonvel
