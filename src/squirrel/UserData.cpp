/*
 * Allocates a user data block as one aligned piece of raw memory, header and payload together, and
 * frees it through destroy, which runs the destructor, and with it the release hook, before the
 * memory goes.
 */
#include "squirrel/UserData.hpp"

#include "squirrel/Table.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Sq
{

UserData* UserData::create(SharedState* shared, std::uint32_t size)
{
    if (size > cMaxSize)
        return nullptr;
    // The header already contains 16 payload bytes, so a size of 40 adds just 24 to
    // sizeof(UserData).
    const std::size_t bytes =
        sizeof(UserData) + (size > sizeof(UserData::mData) ? size - sizeof(UserData::mData) : 0);
    void* memory = std::aligned_alloc(16, (bytes + 15) & ~std::size_t(15));
    if (memory == nullptr)
        return nullptr;
    UserData* u = new (memory) UserData(shared);
    u->mSize = size;
    std::memset(u->mData, 0, size > sizeof u->mData ? size : sizeof u->mData);
    return u;
}

UserData::~UserData()
{
    if (mHook != nullptr)
    {
        const SQRELEASEHOOK hook = mHook;
        mHook = nullptr;
        hook(mData, static_cast<SQInteger>(mSize));
    }
}

void UserData::finalize() noexcept
{
    dropDelegate();
}

void UserData::traverse(RefVisitor& visitor) const noexcept
{
    if (mDelegate != nullptr)
        visitor.visit(mDelegate);
}

void UserData::destroy() noexcept
{
    this->~UserData();
    std::free(this);
}

} // namespace Sq
