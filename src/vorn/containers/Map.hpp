#pragma once

// The ordered containers of the library, Map, Set and MultiMap, over one typed red-black tree. A
// tree owns its nodes and the values copied into them, taken from and given back to its allocator
// (not owned) through the memory manager. Not locked: one thread at a time uses a tree, and
// iterators stay valid until their node is erased.

#include "vorn/containers/Functional.hpp"
#include "vorn/containers/Pair.hpp"
#include "vorn/containers/RBTree.hpp"
#include "vorn/memory/Allocation.hpp"

#include <new>
#include <utility>

namespace Vorn
{
namespace Detail
{
template <class T>
struct KeyIsValue
{
    const T& operator()(const T& value) const noexcept { return value; }
};
template <class P>
struct KeyIsFirst
{
    const auto& operator()(const P& value) const noexcept { return value.first; }
};

// The typed red-black tree behind Map, Set and MultiMap: nodes hold the links, the colour and the
// value (the key first). Keys compare with Less only: a and b are equal when neither is less. A
// failed node allocation leaves the tree unchanged.
template <class Key, class Value, class KeyOf, class Compare, bool Unique>
class Tree
{
    // The value is made and destroyed by NewNode and FreeNode alone: a node never makes a default
    // value first (one that allocates would leak under the copy made over it).
    struct Node : RBTreeNode
    {
        Node() noexcept {}
        ~Node() {}
        union
        {
            Value value;
        };
    };

public:
    class Iterator
    {
    public:
        Iterator() noexcept = default;
        explicit Iterator(RBTreeNode* node) noexcept : mNode(node) {}
        Value& operator*() const noexcept { return static_cast<Node*>(mNode)->value; }
        Value* operator->() const noexcept { return &static_cast<Node*>(mNode)->value; }
        Iterator& operator++() noexcept
        {
            mNode = RBTree::Next(mNode);
            return *this;
        }
        Iterator& operator--() noexcept
        {
            mNode = RBTree::Prev(mNode);
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return mNode == other.mNode; }
        bool operator!=(const Iterator& other) const noexcept { return mNode != other.mNode; }
        RBTreeNode* GetNode() const noexcept { return mNode; }

    private:
        RBTreeNode* mNode = nullptr;
    };

    Tree() noexcept { RBTree::Init(mHeader); }
    explicit Tree(Allocator* allocator, bool ownsMemory = true) noexcept : mHandle(allocator, ownsMemory)
    {
        RBTree::Init(mHeader);
    }
    Tree(const Tree& other) noexcept : mHandle(other.mHandle)
    {
        RBTree::Init(mHeader);
        Assign(other);
    }
    ~Tree() { Clear(); }
    Tree& operator=(const Tree& other) noexcept
    {
        Assign(other);
        return *this;
    }

    void Clear() noexcept
    {
        DestroySubtree(mHeader.parent);
        RBTree::Init(mHeader);
        mCount = 0;
    }

    Iterator LowerBound(const Key& key) const noexcept
    {
        RBTreeNode* candidate = Header();
        for (RBTreeNode* node = mHeader.parent; node;)
        {
            if (mLess(KeyOfNode(node), key))
                node = node->right;
            else
            {
                candidate = node;
                node = node->left;
            }
        }
        return Iterator(candidate);
    }

    Iterator UpperBound(const Key& key) const noexcept
    {
        RBTreeNode* candidate = Header();
        for (RBTreeNode* node = mHeader.parent; node;)
        {
            if (mLess(key, KeyOfNode(node)))
            {
                candidate = node;
                node = node->left;
            }
            else
                node = node->right;
        }
        return Iterator(candidate);
    }

    Pair<Iterator, Iterator> EqualRange(const Key& key) const noexcept
    {
        return Pair<Iterator, Iterator>(LowerBound(key), UpperBound(key));
    }

    Iterator Find(const Key& key) const noexcept
    {
        Iterator candidate = LowerBound(key);
        if (candidate.GetNode() != Header() && !mLess(key, KeyOfNode(candidate.GetNode())))
            return candidate;
        return End();
    }

    bool Contains(const Key& key) const noexcept { return Find(key) != End(); }

    // Unique trees: the existing node and false when the key is present, else the new node and true.
    // Multi trees insert after the last equal key. A failed allocation answers (End, false).
    Pair<Iterator, bool> Insert(const Value& value) noexcept
    {
        const Key& key = mKeyOf(value);
        RBTreeNode* parent = Header();
        bool goesLeft = true;
        for (RBTreeNode* node = mHeader.parent; node;)
        {
            parent = node;
            goesLeft = mLess(key, KeyOfNode(node));
            node = goesLeft ? node->left : node->right;
        }
        if constexpr (Unique)
        {
            RBTreeNode* candidate = parent;
            bool atLeftmost = false;
            if (goesLeft)
            {
                if (parent == mHeader.left)
                    atLeftmost = true;
                else
                    candidate = RBTree::Prev(parent);
            }
            if (!atLeftmost && !mLess(KeyOfNode(candidate), key))
                return Pair<Iterator, bool>(Iterator(candidate), false);
        }
        Node* node = NewNode(value);
        if (!node)
            return Pair<Iterator, bool>(End(), false);
        RBTree::InsertAndRebalance(mHeader, node, parent, goesLeft);
        ++mCount;
        return Pair<Iterator, bool>(Iterator(node), true);
    }

    // Removes the node and answers its successor; erasing the end does nothing.
    Iterator Erase(Iterator position) noexcept
    {
        RBTreeNode* node = position.GetNode();
        if (node == Header())
            return position;
        Iterator next(RBTree::Next(node));
        RBTree::EraseAndRebalance(mHeader, node);
        FreeNode(static_cast<Node*>(node));
        --mCount;
        return next;
    }

    Iterator Erase(Iterator first, Iterator last) noexcept
    {
        if (first.GetNode() == mHeader.left && last.GetNode() == Header())
        {
            Clear();
            return End();
        }
        while (first != last)
            first = Erase(first);
        return last;
    }

    // Removes every node with the key; answers the position after them.
    Iterator EraseKey(const Key& key) noexcept
    {
        Pair<Iterator, Iterator> range = EqualRange(key);
        return Erase(range.first, range.second);
    }

    // Replaces the contents with copies of the source's; on a failed allocation nothing changes.
    bool Assign(const Tree& source) noexcept
    {
        if (&source == this)
            return true;
        RBTreeNode* copy = nullptr;
        if (source.mHeader.parent)
        {
            copy = CopySubtree(static_cast<const Node*>(source.mHeader.parent), Header());
            if (!copy)
                return false;
        }
        Clear();
        if (!copy)
            return true;
        mHeader.parent = copy;
        RBTreeNode* node = copy;
        while (node->left)
            node = node->left;
        mHeader.left = node;
        node = copy;
        while (node->right)
            node = node->right;
        mHeader.right = node;
        mCount = source.mCount;
        return true;
    }

    // Red-black rules, parent links, key order, leftmost, rightmost and count (for tests).
    bool CheckInvariants() const noexcept
    {
        if (!mHeader.parent)
            return mCount == 0 && mHeader.left == Header() && mHeader.right == Header();
        if (mHeader.parent->colour != RBTreeNode::BLACK || RBTree::CheckSubtree(mHeader.parent, Header()) < 0)
            return false;
        U32 count = 0;
        const RBTreeNode* previous = nullptr;
        for (RBTreeNode* node = mHeader.left; node != Header(); node = RBTree::Next(node))
        {
            if (previous)
            {
                if (Unique ? !mLess(KeyOfNode(previous), KeyOfNode(node))
                           : mLess(KeyOfNode(node), KeyOfNode(previous)))
                    return false;
            }
            previous = node;
            ++count;
        }
        RBTreeNode* leftmost = mHeader.parent;
        while (leftmost->left)
            leftmost = leftmost->left;
        RBTreeNode* rightmost = mHeader.parent;
        while (rightmost->right)
            rightmost = rightmost->right;
        return count == mCount && leftmost == mHeader.left && rightmost == mHeader.right;
    }

    Iterator Begin() const noexcept { return Iterator(mHeader.left); }
    Iterator End() const noexcept { return Iterator(Header()); }
    Iterator begin() const noexcept { return Begin(); }
    Iterator end() const noexcept { return End(); }
    U32 Count() const noexcept { return mCount; }
    bool IsEmpty() const noexcept { return mCount == 0; }

protected:
    RBTreeNode* Header() const noexcept { return const_cast<RBTreeNode*>(&mHeader); }
    const Key& KeyOfNode(const RBTreeNode* node) const noexcept
    {
        return mKeyOf(static_cast<const Node*>(node)->value);
    }

    Node* NewNode(const Value& value) noexcept
    {
        void* block = mHandle.AllocateBytes(sizeof(Node));
        if (!block)
            return nullptr;
        Node* node = new (block) Node;
        new (&node->value) Value(value);
        return node;
    }

    void FreeNode(Node* node) noexcept
    {
        node->value.~Value();
        mHandle.Deallocate(node);
    }

private:
    // Left subtrees recursively, the right spine in a loop.
    void DestroySubtree(RBTreeNode* node) noexcept
    {
        while (node)
        {
            DestroySubtree(node->left);
            RBTreeNode* right = node->right;
            FreeNode(static_cast<Node*>(node));
            node = right;
        }
    }

    // Copies the right subtree recursively and walks the left spine in a loop, so that recursion
    // follows right links only. Null when an allocation failed (the partial copy is freed).
    RBTreeNode* CopySubtree(const Node* source, RBTreeNode* parent) noexcept
    {
        Node* top = NewNode(source->value);
        if (!top)
            return nullptr;
        top->colour = source->colour;
        top->parent = parent;
        top->left = top->right = nullptr;
        if (source->right)
        {
            top->right = CopySubtree(static_cast<const Node*>(source->right), top);
            if (!top->right)
            {
                DestroySubtree(top);
                return nullptr;
            }
        }
        RBTreeNode* previous = top;
        for (const RBTreeNode* left = source->left; left; left = left->left)
        {
            Node* copy = NewNode(static_cast<const Node*>(left)->value);
            if (!copy)
            {
                DestroySubtree(top);
                return nullptr;
            }
            copy->colour = left->colour;
            copy->parent = previous;
            copy->left = copy->right = nullptr;
            previous->left = copy;
            if (left->right)
            {
                copy->right = CopySubtree(static_cast<const Node*>(left->right), copy);
                if (!copy->right)
                {
                    DestroySubtree(top);
                    return nullptr;
                }
            }
            previous = copy;
        }
        return top;
    }

    RBTreeNode mHeader;
    U32 mCount = 0;
    AllocatorHandle mHandle;
    [[no_unique_address]] KeyOf mKeyOf;
    [[no_unique_address]] Compare mLess;
};
} // namespace Detail

// Ordered map with unique keys.
template <class Key, class Value, class Compare = Less<Key>>
class Map : public Detail::Tree<Key, Pair<Key, Value>, Detail::KeyIsFirst<Pair<Key, Value>>, Compare, true>
{
    using Base = Detail::Tree<Key, Pair<Key, Value>, Detail::KeyIsFirst<Pair<Key, Value>>, Compare, true>;

public:
    using Base::Base;
    using typename Base::Iterator;

    Pair<Iterator, bool> Insert(const Key& key, const Value& value) noexcept
    {
        return Base::Insert(Pair<Key, Value>(key, value));
    }
    using Base::Insert;

    // The value under the key, inserting a value-initialised one first when the key is absent;
    // null when that insert failed.
    Value* FindOrInsert(const Key& key) noexcept
    {
        Iterator found = this->LowerBound(key);
        if (found == this->End() || Compare()(key, found->first))
        {
            found = Base::Insert(Pair<Key, Value>(key, Value())).first;
            if (found == this->End())
                return nullptr;
        }
        return &found->second;
    }
};

// Ordered set of unique keys.
template <class Key, class Compare = Less<Key>>
class Set : public Detail::Tree<Key, Key, Detail::KeyIsValue<Key>, Compare, true>
{
    using Base = Detail::Tree<Key, Key, Detail::KeyIsValue<Key>, Compare, true>;

public:
    using Base::Base;
};

// Ordered map whose keys may repeat: an insert goes after the last equal key.
template <class Key, class Value, class Compare = Less<Key>>
class MultiMap
    : public Detail::Tree<Key, Pair<Key, Value>, Detail::KeyIsFirst<Pair<Key, Value>>, Compare, false>
{
    using Base = Detail::Tree<Key, Pair<Key, Value>, Detail::KeyIsFirst<Pair<Key, Value>>, Compare, false>;

public:
    using Base::Base;
    using typename Base::Iterator;

    Iterator Insert(const Key& key, const Value& value) noexcept
    {
        return Base::Insert(Pair<Key, Value>(key, value)).first;
    }
};
} // namespace Vorn
