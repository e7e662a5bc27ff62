#include "squirrel/Table.hpp"

#include "squirrel/String.hpp"

#include <bit>
#include <new>

namespace Sq
{

namespace
{

bool isRemoved(const ObjectPtr& key, const ObjectPtr& value)
{
    return key._type == OT_NULL && value._type == OT_INTEGER;
}

} // namespace

Table* Table::create(SharedState* shared, std::uint32_t sizeHint)
{
    Table* t = new Table(shared);
    if (sizeHint > 0)
        t->grow(sizeHint < cMaxSlots ? sizeHint : cMaxSlots);
    return t;
}

Table::~Table()
{
    delete[] mNodes;
}

void Table::finalize() noexcept
{
    clear();
    dropDelegate();
}

void Table::traverse(RefVisitor& visitor) const noexcept
{
    if (mDelegate != nullptr)
        visitor.visit(mDelegate);
    for (std::uint32_t i = 0; i < mCapacity; ++i)
    {
        visitor.visit(mNodes[i].mKey);
        visitor.visit(mNodes[i].mValue);
    }
}

bool Table::set(const SQObject& key, const SQObject& value) noexcept
{
    ObjectPtr* slot = const_cast<ObjectPtr*>(find(key));
    if (slot == nullptr)
        return false;
    *slot = value;
    return true;
}

bool Table::newSlot(const SQObject& key, const SQObject& value)
{
    if (key._type == OT_NULL)
        return false;
    if (set(key, value))
        return true;
    // Keep at least a quarter of the nodes free, so probes stay short and always end.
    if ((mUsed + 1) * 4 > mCapacity * 3)
    {
        if (mCount + 1 > cMaxSlots || !grow((mCount + 1) * 2))
            return false;
    }
    const std::uint32_t mask = mCapacity - 1;
    for (std::uint32_t i = slotIndex(hashKey(key));; i = (i + 1) & mask)
    {
        Node& n = mNodes[i];
        if (n.mKey._type == OT_NULL)
        {
            if (!isRemoved(n.mKey, n.mValue))
                ++mUsed;
            n.mKey = key;
            n.mValue = value;
            ++mCount;
            return true;
        }
    }
}

bool Table::remove(const SQObject& key) noexcept
{
    Node* n = findNode(key);
    if (n == nullptr)
        return false;
    // Move the key and value out before releasing them: their release may run code that reads the table.
    ObjectPtr oldKey = std::move(n->mKey);
    ObjectPtr oldValue = std::move(n->mValue);
    n->mValue = SQInteger(1);
    --mCount;
    return true;
}

bool Table::grow(std::uint32_t minimum)
{
    std::uint32_t capacity = 4;
    while (capacity * 3 < minimum * 4)
        capacity *= 2;
    Node* nodes = new (std::nothrow) Node[capacity];
    if (nodes == nullptr)
        return false;
    Node* old = mNodes;
    const std::uint32_t oldCapacity = mCapacity;
    mNodes = nodes;
    mCapacity = capacity;
    mShift = 32 - static_cast<std::uint32_t>(std::countr_zero(capacity));
    mUsed = mCount;
    const std::uint32_t mask = capacity - 1;
    for (std::uint32_t j = 0; j < oldCapacity; ++j)
    {
        Node& from = old[j];
        if (from.mKey._type == OT_NULL)
            continue;
        for (std::uint32_t i = slotIndex(hashKey(from.mKey));; i = (i + 1) & mask)
        {
            if (nodes[i].mKey._type == OT_NULL)
            {
                nodes[i].mKey = std::move(from.mKey);
                nodes[i].mValue = std::move(from.mValue);
                break;
            }
        }
    }
    delete[] old;
    return true;
}

std::int32_t Table::next(std::int32_t position, ObjectPtr& key, ObjectPtr& value) const
{
    for (std::uint32_t i = static_cast<std::uint32_t>(position); i < mCapacity; ++i)
    {
        const Node& n = mNodes[i];
        if (n.mKey._type != OT_NULL)
        {
            key = n.mKey;
            value = readThrough(n.mValue);
            return static_cast<std::int32_t>(i + 1);
        }
    }
    return -1;
}

void Table::clear() noexcept
{
    Node* nodes = mNodes;
    mNodes = nullptr;
    mCapacity = 0;
    mShift = 32;
    mCount = 0;
    mUsed = 0;
    delete[] nodes;
}

Table* Table::clone() const
{
    Table* t = create(mShared, mCount);
    for (std::uint32_t i = 0; i < mCapacity; ++i)
    {
        if (mNodes[i].mKey._type != OT_NULL)
            t->newSlot(mNodes[i].mKey, mNodes[i].mValue);
    }
    t->setDelegate(mDelegate);
    return t;
}

} // namespace Sq
