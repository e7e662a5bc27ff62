#include "squirrel/Table.hpp"

#include "squirrel/SharedState.hpp"
#include "squirrel/String.hpp"

#include <bit>
#include <new>

namespace Sq
{

namespace
{

std::uint32_t capacityFor(std::uint32_t count)
{
    std::uint32_t capacity = 4;
    while (capacity < count)
        capacity *= 2;
    return capacity;
}

} // namespace

Table* Table::create(SharedState* shared, std::uint32_t sizeHint)
{
    Table* t = new Table(shared);
    if (sizeHint > 0)
        t->allocate(capacityFor(sizeHint < cMaxSlots ? sizeHint : cMaxSlots));
    return t;
}

Table::~Table()
{
    releaseNodes(mNodes, mCapacity);
}

void Table::finalize() noexcept
{
    replaceNodes(0);
    dropDelegate();
}

void Table::traverse(RefVisitor& visitor) const noexcept
{
    if (mDelegate != nullptr)
        visitor.visit(mDelegate);
    for (std::uint32_t i = 0; i < mCapacity; ++i)
    {
        visitor.visit(mNodes[i].key());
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
    if (mCapacity == 0 && !allocate(cMinNodes))
        return false;
    // One walk of the key's chain: its slot, or the main node a new key starts from.
    Node* const main = mainNode(key);
    for (Node* n = main; n != nullptr; n = nextOf(n))
    {
        if (n->holds(key))
        {
            n->mValue = value;
            return true;
        }
    }
    return insertAt(main, key, value);
}

bool Table::insert(const SQObject& key, const SQObject& value)
{
    if (mCapacity == 0 && !allocate(cMinNodes))
        return false;
    return insertAt(mainNode(key), key, value);
}

Table::Node* Table::claimNode(Node* target) noexcept
{
    if (target->empty())
        return target;
    Node* free = mFirstFree;
    if (!free->empty() || free->mNext != 0)
        return nullptr; // only after a rebuild failed: the table is full
    Node* owner = mainNode(target->key());
    if (target > free && owner != target)
    {
        // The node holds a key of another chain: move it to the free node and take its place.
        while (nextOf(owner) != target)
            owner = nextOf(owner);
        link(owner, free);
        free->adoptKey(target->takeKey());
        free->mValue = std::move(target->mValue);
        link(free, nextOf(target));
        target->mNext = 0;
        return target;
    }
    // The key joins the chain of the node in the way, in the free node.
    link(free, nextOf(target));
    link(target, free);
    return free;
}

bool Table::lowerFreeMark() noexcept
{
    for (;;)
    {
        if (mFirstFree->empty() && mFirstFree->mNext == 0)
            return true;
        if (mFirstFree == mNodes)
            return false;
        --mFirstFree;
    }
}

bool Table::insertAt(Node* main, const SQObject& key, const SQObject& value)
{
    Node* target = claimNode(main);
    if (target == nullptr)
    {
        if (!rehash(true))
            return false;
        return insert(key, value);
    }
    target->setKey(key);
    if (lowerFreeMark())
    {
        target->mValue = value;
        ++mCount;
        return true;
    }
    // No free node is left: rebuild with the key in its node (its value not stored yet), then store it.
    if (!rehash(true))
    {
        ObjectPtr::dropTaken(target->takeKey());
        return false;
    }
    return set(key, value);
}

bool Table::remove(const SQObject& key, ObjectPtr* removed) noexcept
{
    Node* n = findNode(key);
    if (n == nullptr)
        return false;
    // Move the key and value out, to be released when the table is in order again: their release may run
    // code that reads the table.
    ObjectPtr oldKey;
    oldKey.adopt(n->takeKey());
    ObjectPtr oldValue = std::move(n->mValue);
    --mCount;
    rehash(false);
    if (removed != nullptr)
        *removed = readThrough(oldValue);
    return true;
}

bool Table::allocate(std::uint32_t capacity)
{
    void*& spare = mShared->mSpareTableNodes[std::countr_zero(capacity)];
    void* block = spare;
    spare = nullptr;
    if (block == nullptr)
        block = ::operator new(sizeof(Node) * capacity, std::nothrow);
    if (block == nullptr)
        return false;
    Node* nodes = static_cast<Node*>(block);
    for (std::uint32_t i = 0; i < capacity; ++i)
        new (&nodes[i]) Node();
    mNodes = nodes;
    mCapacity = capacity;
    mFirstFree = nodes + capacity - 1;
    mCount = 0;
    return true;
}

bool Table::rehash(bool force)
{
    const std::uint32_t oldCapacity = mCapacity;
    std::uint32_t capacity = oldCapacity;
    if (mCount >= capacity - capacity / 4)
        capacity *= 2;
    else if (mCount <= capacity / 4 && capacity > cMinNodes)
        capacity /= 2;
    else if (!force)
        return true;
    if (capacity > cMaxSlots)
        return false;
    Node* const old = mNodes;
    Node* const oldFirstFree = mFirstFree;
    const std::uint32_t oldCount = mCount;
    if (!allocate(capacity))
    {
        mNodes = old;
        mCapacity = oldCapacity;
        mFirstFree = oldFirstFree;
        mCount = oldCount;
        return false;
    }
    // Every key is new to the new array: no look-up before placing it, and no rebuild while placing it
    // (the new array has room to spare, so a node is always found). Keys and values move over into the
    // new nodes, which are empty.
    for (std::uint32_t i = 0; i < oldCapacity; ++i)
    {
        Node& from = old[i];
        if (from.empty())
            continue;
        Node* target = claimNode(mainNode(from.key()));
        target->adoptKey(from.takeKey());
        moveValue(target->mValue, from.mValue);
        lowerFreeMark();
        ++mCount;
    }
    releaseNodes(old, oldCapacity);
    return true;
}

void Table::releaseNodes(Node* nodes, std::uint32_t capacity) noexcept
{
    // Nodes exist exactly when the capacity is a power of two of at least four (allocate sets both, clear
    // resets both); the capacity test only tells the compiler so, keeping the spare index below 32.
    if (nodes == nullptr || capacity == 0)
        return;
    // Releasing a value can free other tables, which may fill the spare slot meanwhile.
    for (std::uint32_t i = 0; i < capacity; ++i)
        nodes[i].~Node();
    // Only small blocks are kept: a large table costs far more to fill than to allocate.
    void*& spare = mShared->mSpareTableNodes[std::countr_zero(capacity)];
    if (spare == nullptr && capacity <= cMaxSpareNodes)
        spare = nodes;
    else
        ::operator delete(nodes);
}

std::int32_t Table::next(std::int32_t position, ObjectPtr& key, ObjectPtr& value) const
{
    for (std::uint32_t i = static_cast<std::uint32_t>(position); i < mCapacity; ++i)
    {
        const Node& n = mNodes[i];
        if (!n.empty())
        {
            key = n.key();
            value = readThrough(n.mValue);
            return static_cast<std::int32_t>(i + 1);
        }
    }
    return -1;
}

void Table::clear() noexcept
{
    // Emptied, the array is rebuilt as a full rebuild would: halved down to four nodes.
    replaceNodes(mCapacity > cMinNodes ? mCapacity / 2 : 0);
}

void Table::replaceNodes(std::uint32_t capacity) noexcept
{
    Node* nodes = mNodes;
    const std::uint32_t oldCapacity = mCapacity;
    mNodes = nullptr;
    mFirstFree = nullptr;
    mCapacity = 0;
    mCount = 0;
    if (capacity != 0)
        allocate(capacity);
    releaseNodes(nodes, oldCapacity);
}

Table* Table::clone() const
{
    // The copy has as many nodes and takes the keys in iteration order.
    Table* t = create(mShared, mCapacity);
    for (std::uint32_t i = 0; i < mCapacity; ++i)
    {
        if (!mNodes[i].empty())
            t->insert(mNodes[i].key(), mNodes[i].mValue);
    }
    t->setDelegate(mDelegate);
    return t;
}

} // namespace Sq
