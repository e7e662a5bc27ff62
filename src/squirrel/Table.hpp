#pragma once

// The script table: an open-addressing hash table of key/value slots with a delegate. Keys compare by
// type and raw value (strings are interned, so by address; 1 and 1.0 are different keys).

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
    void clear() noexcept;
    Table* clone() const;

    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    // The most slots a table can have.
    static constexpr std::uint32_t cMaxSlots = 1u << 26;

private:
    struct Node
    {
        ObjectPtr mKey; // null: free, or a removed slot when mValue holds the integer 1
        ObjectPtr mValue;
    };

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
    // Look-ups run on every global and member access: inline.
    Node* findNode(const SQObject& key) const noexcept
    {
        // Free nodes have null keys: null is never a key.
        if (mCount == 0 || key._type == OT_NULL)
            return nullptr;
        const std::uint32_t mask = mCapacity - 1;
        for (std::uint32_t i = slotIndex(hashKey(key));; i = (i + 1) & mask)
        {
            Node& n = mNodes[i];
            if (rawEqual(n.mKey, key))
                return &n;
            // A free node ends the probe; a removed one (null key, integer value) does not.
            if (n.mKey._type == OT_NULL && n.mValue._type != OT_INTEGER)
                return nullptr;
        }
    }
    bool grow(std::uint32_t minimum);
    std::uint32_t slotIndex(std::uint32_t hash) const noexcept { return (hash * 0x9E3779B1u) >> mShift; }

    Node* mNodes = nullptr;
    std::uint32_t mCapacity = 0; // 0 or a power of two
    std::uint32_t mShift = 32;
    std::uint32_t mCount = 0; // live slots
    std::uint32_t mUsed = 0;  // live and removed slots
};

} // namespace Sq
