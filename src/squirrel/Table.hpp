#pragma once

// The script table: a chained scatter table of key/value nodes with a delegate, laid out as the original
// VM lays out its tables, because scripts see the layout: foreach walks the nodes in array order, and a
// slot deleted during a foreach can rebuild the array under the loop. Keys compare by type and raw value
// (strings are interned, so by address; 1 and 1.0 are different keys).
//
// - A key's main node is its hash masked by the node count (a power of two of at least four). Hashes:
//   a string's own (see StringTable::hash), an integer or bool its value, a float its value converted
//   to an integer, anything else its address divided by eight.
// - A key whose main node is taken goes to the free node below which no node is free (the free mark
//   moves only downwards), linked from the main node. When the node in the way sits outside its own
//   main position and above the free mark, it moves to the free node instead and the key takes its
//   place.
// - When the free mark cannot move below a taken first node, the array is rebuilt with the pending key:
//   doubled when at least three quarters of the nodes are live, halved when at most a quarter are (and
//   more than four), else rebuilt at the same size. Keys are placed again in the order of their old
//   nodes. A removal only empties its node, then rebuilds by the same rule, but only to double or halve.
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
    // Removes a slot; the array may be rebuilt (see above), and an iteration goes on from its position in
    // the new one.
    // The removed value (read through a weak reference) goes to `removed` when it is given.
    bool remove(const SQObject& key, ObjectPtr* removed = nullptr) noexcept;
    // The slot after the one at iterator position `position` (start at 0). Returns the position to continue
    // from, or -1 when no slot is left.
    std::int32_t next(std::int32_t position, ObjectPtr& key, ObjectPtr& value) const;
    std::uint32_t count() const noexcept { return mCount; }
    // Nodes allocated (0, or a power of two of at least four).
    std::uint32_t capacity() const noexcept { return mCapacity; }
    void clear() noexcept;
    // A copy with as many nodes, given the keys in iteration order, and the same delegate.
    Table* clone() const;

    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    // The most slots a table can have.
    static constexpr std::uint32_t cMaxSlots = 1u << 26;

private:
    // A slot: its key and value, and the link to the next node of the key's chain, which sits in the
    // key's padding (between its type and its value), so that a node takes 32 bytes. A null key marks
    // an empty node; an emptied one may still link a chain. The node counts its key's reference.
    struct Node
    {
        Node() noexcept = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        ~Node() { ObjectPtr::dropTaken(key()); }

        SQObject key() const noexcept
        {
            SQObject k;
            k._type = mKeyType;
            k._unVal.raw = mKeyRaw;
            return k;
        }
        bool empty() const noexcept { return mKeyType == OT_NULL; }
        bool holds(const SQObject& k) const noexcept
        {
            return mKeyType == k._type && mKeyRaw == k._unVal.raw;
        }
        // Into an empty node: a key whose reference the node takes over, or a new reference of one.
        void adoptKey(const SQObject& owned) noexcept
        {
            mKeyType = owned._type;
            mKeyRaw = owned._unVal.raw;
        }
        void setKey(const SQObject& k) noexcept { adoptKey(ObjectPtr(k).take()); }
        // Hands the key and its reference over, leaving the node empty.
        SQObject takeKey() noexcept
        {
            const SQObject k = key();
            mKeyType = OT_NULL;
            mKeyRaw = 0;
            return k;
        }

        SQObjectType mKeyType = OT_NULL;
        std::int32_t mNext = 0; // the next node of the chain, in bytes from this one; 0: none
        decltype(SQObjectValue::raw) mKeyRaw = 0;
        ObjectPtr mValue;
    };
    static_assert(sizeof(Node) == 32);
    static Node* step(const Node* n) noexcept
    {
        return reinterpret_cast<Node*>(const_cast<char*>(reinterpret_cast<const char*>(n)) + n->mNext);
    }
    static Node* nextOf(const Node* n) noexcept { return n->mNext != 0 ? step(n) : nullptr; }
    // A node array holds at most cMaxSlots nodes, so the distance fits.
    static void link(Node* n, const Node* next) noexcept
    {
        n->mNext = next != nullptr ? static_cast<std::int32_t>(reinterpret_cast<const char*>(next) -
                                                               reinterpret_cast<const char*>(n))
                                   : 0;
    }
    static constexpr std::uint32_t cMinNodes = 4;
    static constexpr std::uint32_t cMaxSpareNodes = 1u << 14;

    explicit Table(SharedState* shared) : Delegable(shared) {}
    ~Table() override;

    static std::uint32_t hashKey(const SQObject& key) noexcept
    {
        switch (key._type)
        {
            case OT_STRING:
                return key._unVal.pString->mHash;
            case OT_INTEGER:
            case OT_BOOL:
                return static_cast<std::uint32_t>(key._unVal.raw);
            case OT_FLOAT:
                return static_cast<std::uint32_t>(floatToInteger(key._unVal.fFloat));
            default:
                return static_cast<std::uint32_t>(key._unVal.raw >> 3);
        }
    }
    Node* mainNode(const SQObject& key) const noexcept { return &mNodes[hashKey(key) & (mCapacity - 1)]; }
    // Look-ups run on every global and member access: inline.
    Node* findNode(const SQObject& key) const noexcept
    {
        if (mCount == 0)
            return nullptr;
        // Names first: globals, members and methods are looked up by name.
        std::uint32_t hash;
        if (key._type == OT_STRING) [[likely]]
            hash = key._unVal.pString->mHash;
        else if (key._type == OT_NULL)
            return nullptr; // free nodes have null keys: null is never a key
        else
            hash = hashKey(key);
        for (Node* n = &mNodes[hash & (mCapacity - 1)];; n = step(n))
        {
            if (n->holds(key))
                return n;
            if (n->mNext == 0)
                return nullptr;
        }
    }
    // Adds a slot for a key the table does not have.
    bool insert(const SQObject& key, const SQObject& value);
    // The same, given the key's main node.
    bool insertAt(Node* main, const SQObject& key, const SQObject& value);
    // The node a new key whose main node is `target` takes: the main node when it is free, else the free
    // node, with the key in the way moved there when it is outside its own chain. Null when no node is
    // free (only after a rebuild failed).
    Node* claimNode(Node* target) noexcept;
    // Moves the free mark down to a free node; false when none is left.
    bool lowerFreeMark() noexcept;
    // Moves a value into an empty node field, leaving the source null.
    static void moveValue(ObjectPtr& to, ObjectPtr& from) noexcept
    {
        static_cast<SQObject&>(to) = from;
        static_cast<SQObject&>(from) = cNullObject;
    }
    // Rebuilds the node array by the rule above (at the same size only when forced); false when memory
    // runs out or the table would outgrow its limit, leaving it as it was.
    bool rehash(bool force);
    bool allocate(std::uint32_t capacity);
    // Empties the table into a new node array of that capacity (none for 0), releasing the old one.
    void replaceNodes(std::uint32_t capacity) noexcept;
    // Destroys the nodes and keeps their block as a spare of the shared state, or frees it.
    void releaseNodes(Node* nodes, std::uint32_t capacity) noexcept;

    Node* mNodes = nullptr;
    Node* mFirstFree = nullptr;  // the free mark: a free node, or the first node
    std::uint32_t mCapacity = 0; // 0 (no node yet) or a power of two of at least four
    std::uint32_t mCount = 0;    // live slots
};

} // namespace Sq
