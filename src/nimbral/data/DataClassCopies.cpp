/*
 * Maps a class id to the functions that copy and free data of that class, in one table behind one
 * lock. MakeCopy and DestroyCopy both go through Find, which hands out the function pointers by
 * value, so the lock is released before either function runs.
 */
#include "nimbral/data/DataClassCopies.hpp"

#include <mutex>
#include <unordered_map>

namespace nimbral
{
namespace
{
struct FiledClass
{
    DataClassCopies::CopyFunction copy;
    DataClassCopies::DeleteFunction destroy;
};

// Never destroyed, so that copies freed late in shutdown still find their functions.
struct FiledClasses
{
    std::mutex lock;
    std::unordered_map<U32, FiledClass> byId;
};

FiledClasses& GetFiledClasses() noexcept
{
    // Made on first use, so a class can be filed before main starts.
    static FiledClasses* classes = new FiledClasses;
    return *classes;
}
} // namespace

void DataClassCopies::File(U32 typeId, CopyFunction copy, DeleteFunction destroy) noexcept
{
    FiledClasses& classes = GetFiledClasses();
    std::lock_guard<std::mutex> guard(classes.lock);
    // emplace keeps an entry that is already there, so the first filing of an id wins.
    classes.byId.emplace(typeId, FiledClass{copy, destroy});
}

bool DataClassCopies::Find(const DataContainer& data, CopyFunction& copy, DeleteFunction& destroy) noexcept
{
    FiledClasses& classes = GetFiledClasses();
    std::lock_guard<std::mutex> guard(classes.lock);
    auto it = classes.byId.find(GetMostDerivedTypeId(data));
    if (it == classes.byId.end())
        return false;
    copy = it->second.copy;
    destroy = it->second.destroy;
    return true;
}

DataContainer* DataClassCopies::MakeCopy(const DataContainer& source) noexcept
{
    CopyFunction copy = nullptr;
    DeleteFunction destroy = nullptr;
    return Find(source, copy, destroy) ? copy(source) : nullptr;
}

void DataClassCopies::DestroyCopy(DataContainer* copy) noexcept
{
    CopyFunction make = nullptr;
    DeleteFunction destroy = nullptr;
    // Null is tested first because Find needs an object to read the class id from.
    if (copy && Find(*copy, make, destroy))
        destroy(copy);
}
} // namespace nimbral
