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
    mValues.emplace_back(value);
    return true;
}

bool Array::resize(std::uint32_t size, const SQObject& fill)
{
    if (size > cMaxSize)
        return false;
    if (size < mValues.size())
    {
        // Release the dropped values only once the array is consistent again.
        std::vector<ObjectPtr> dropped(std::make_move_iterator(mValues.begin() + size),
                                       std::make_move_iterator(mValues.end()));
        mValues.resize(size);
        return true;
    }
    mValues.resize(size, ObjectPtr(fill));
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
