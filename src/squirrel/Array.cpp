#include "squirrel/Array.hpp"

#include <new>

namespace Sq
{

Array* Array::create(SharedState* shared, std::uint32_t size)
{
    if (size > cMaxSize)
        return nullptr;
    Array* a = new Array(shared);
    try
    {
        a->mValues.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        a->addRef();
        a->release();
        return nullptr;
    }
    return a;
}

bool Array::append(const SQObject& value)
{
    if (mValues.size() >= cMaxSize)
        return false;
    try
    {
        mValues.emplace_back(value);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool Array::insert(std::uint32_t at, const SQObject& value)
{
    if (mValues.size() >= cMaxSize)
        return false;
    try
    {
        mValues.insert(mValues.begin() + at, ObjectPtr(value));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool Array::extend(const Array& items)
{
    if (static_cast<std::uint64_t>(mValues.size()) + items.size() > cMaxSize)
        return false;
    try
    {
        // Through a copy: the array may extend itself.
        const std::vector<ObjectPtr> copy = items.mValues;
        mValues.insert(mValues.end(), copy.begin(), copy.end());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool Array::resize(std::uint32_t size, const SQObject& fill)
{
    if (size > cMaxSize)
        return false;
    if (size < mValues.size())
    {
        // Release the dropped values only once the array is consistent again (a release can run code
        // that reads it): all at once, or without room for that one at a time.
        try
        {
            std::vector<ObjectPtr> dropped(std::make_move_iterator(mValues.begin() + size),
                                           std::make_move_iterator(mValues.end()));
            mValues.resize(size);
        }
        catch (const std::bad_alloc&)
        {
            while (mValues.size() > size)
            {
                const ObjectPtr last = std::move(mValues.back());
                mValues.pop_back();
            }
        }
        return true;
    }
    try
    {
        mValues.resize(size, ObjectPtr(fill));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

Array* Array::clone() const
{
    Array* a = new Array(mShared);
    a->mValues = mValues;
    return a;
}

void Array::traverse(RefVisitor& visitor) const noexcept
{
    for (const ObjectPtr& v : mValues)
        visitor.visit(v);
}

void Array::finalize() noexcept
{
    std::vector<ObjectPtr> values;
    values.swap(mValues);
}

} // namespace Sq
