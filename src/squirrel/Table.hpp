#pragma once

// The script table: a chained scatter table of key/value nodes with a delegate. Keys compare by type and
// raw value (strings are interned, so by address; 1 and 1.0 are different keys). A key that collides
// goes to a free node linked from its main position; a node whose key does not belong to the position
// it sits in is moved away when that position's own key arrives, so each chain holds the keys of one
// main position. The node array is a power of two that fills completely before it is rebuilt: doubled
// when at least three quarters of it are live, halved when at most a quarter is, else compacted.

#include "squirrel/Object.hpp"
#include "squirrel/String.hpp"

#include <cstdint>

namespace Sq
{

class Table final : public Delegable
{
public:
    static Table* create(SharedState* shared, std::uint32_t sizeHint);

    // The slot itself, or null when the table has none (no delegates). A weak reference in it is not read
    // through.
    const ObjectPtr* find(const SQObject& key) const noexcept
    {
        const Node* n = findNode(key);
        return n != nullptr ? &n->mValue : nullptr;
    }
    bool get(const SQObject& key, ObjectPtr& value) const
    {
        const ObjectPtr* v = find(key);
        if (v == nullptr)
            return false;
        value = readThrough(*v);
        return true;
    }
    // Changes an existing slot; false when there is none.
    bool set(const SQObject& key, const SQObject& value) noexcept;
    // Creates or changes a slot. False when the key is null or the table cannot grow.
    bool newSlot(const SQObject& key, const SQObject& value);
    bool remove(const SQObject& key) noexcept;
    // The slot after the one at iterator position `position` (start at 0). Returns the position to continue
    // from, or -1 when no slot is left.
    std::int32_t next(std::int32_t position, ObjectPtr& key, ObjectPtr& value) const;
    std::uint32_t count() const noexcept { return mCount; }
    // Nodes allocated (0, or a power of two of at least four).
    std::uint32_t capacity() const noexcept { return mCapacity; }
    void clear() noexcept;
    Table* clone() const;

    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    // The most slots a table can have.
    static constexpr std::uint32_t cMaxSlots = 1u << 26;

private:
    struct Node
    {
        // A null key marks a free node, or (with the integer 1 as value) the removed head of a chain,
        // which stays linked.
        ObjectPtr mKey;
        ObjectPtr mValue;
        Node* mNext = nullptr;
    };
    static constexpr std::uint32_t cMinNodes = 4;
    static constexpr std::uint32_t cMaxSpareNodes = 1u << 14;

    explicit Table(SharedState* shared) : Delegable(shared) {}
    ~Table() override;

    static std::uint32_t hashKey(const SQObject& key) noexcept
    {
        if (key._type == OT_STRING)
            return key._unVal.pString->mHash;
        const std::uint64_t raw = key._unVal.raw;
        return static_cast<std::uint32_t>(raw ^ (raw >> 32) ^ (raw >> 4)) ^
               static_cast<std::uint32_t>(key._type);
    }
    Node* mainNode(const SQObject& key) const noexcept
    {
        return &mNodes[(hashKey(key) * 0x9E3779B1u) >> mShift];
    }
    // Look-ups run on every global and member access: inline.
    Node* findNode(const SQObject& key) const noexcept
    {
        // Free nodes have null keys: null is never a key.
        if (mCount == 0 || key._type == OT_NULL)
            return nullptr;
        for (Node* n = mainNode(key); n != nullptr; n = n->mNext)
        {
            if (rawEqual(n->mKey, key))
                return n;
        }
        return nullptr;
    }
    Node* freeNode() noexcept;
    // Adds a slot for a key the table does not have.
    bool insert(const SQObject& key, const SQObject& value);
    // Rebuilds the node array for the live slots (see above); false when memory runs out.
    bool rehash();
    bool allocate(std::uint32_t capacity);
    // Destroys the nodes and keeps their block as a spare of the shared state, or frees it.
    void releaseNodes(Node* nodes, std::uint32_t capacity) noexcept;

    Node* mNodes = nullptr;
    Node* mFirstFree = nullptr;  // free nodes are searched for below this one
    std::uint32_t mCapacity = 0; // 0 or a power of two
    std::uint32_t mShift = 32;
    std::uint32_t mCount = 0; // live slots
};

} // namespace Sq
