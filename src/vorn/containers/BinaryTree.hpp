#pragma once

// An intrusive binary search tree for small registries: the owner's records are the nodes and the
// tree only links them, so it allocates and frees nothing and owns no node. Not locked: the owner
// keeps it to one thread at a time, and the stack iterator reads it while nobody changes it.

#include "vorn/base/Types.hpp"

namespace Vorn
{
// A node of an intrusive binary search tree without parent links: the owner's record starts with
// it (left, right, then the key). The tree never allocates or frees.
struct BinaryTreeNode
{
    BinaryTreeNode* left = nullptr;
    BinaryTreeNode* right = nullptr;
    U32 key = 0;
};

// Searches from the root (left when the key is less, right when greater); true with the node and
// its parent (null for the root).
bool TreeFind(BinaryTreeNode* root, U32 key, BinaryTreeNode*& found, BinaryTreeNode*& parent) noexcept;

// The height-balanced tree of small registries: heights are recomputed whenever needed, none is
// stored, which suits the small trees it serves. The owner inserts with Insert and rebalances.
class BinaryTree
{
public:
    BinaryTreeNode* GetRoot() const noexcept { return mRoot; }
    BinaryTreeNode*& RootHolder() noexcept { return mRoot; }

    // Links the node under its key; false when the key is present already.
    bool Insert(BinaryTreeNode* node, bool rebalance = true) noexcept;
    bool Find(U32 key, BinaryTreeNode*& found, BinaryTreeNode*& parent) const noexcept
    {
        return TreeFind(mRoot, key, found, parent);
    }
    // Unlinks the node with the key (a node with two children gives way to its in-order
    // predecessor); false when absent.
    bool Remove(U32 key, bool rebalance = true) noexcept;
    // Unlinks every node; none is freed.
    void Clear() noexcept;
    // Rotates until no node's subtrees differ in height by 2 or more.
    void Rebalance() noexcept;

    // -1 for an empty subtree.
    static S32 Height(const BinaryTreeNode* node) noexcept;

private:
    // Post-order: the first node out of balance and the link that points at it.
    BinaryTreeNode** FindImbalance(BinaryTreeNode** link) noexcept;

    BinaryTreeNode* mRoot = nullptr;
};

// Walks a tree without parent links in key order, keeping up to 32 ancestors: a deeper path ends
// the walk instead of overrunning the stack.
class TreeStackIterator
{
public:
    static constexpr U32 MAX_DEPTH = 32;

    explicit TreeStackIterator(BinaryTreeNode* const& root) noexcept : mRoot(root) {}
    // The next node in order, or null at the end.
    BinaryTreeNode* Next() noexcept;

private:
    bool Push(BinaryTreeNode* node) noexcept;
    // Pushes the node and its left spine; false when the stack is full.
    bool DescendLeft(BinaryTreeNode* node) noexcept;

    BinaryTreeNode* const& mRoot;
    BinaryTreeNode* mStack[MAX_DEPTH] = {};
    U8 mDepth = 0;
    bool mStarted = false;
    bool mStopped = false;
};
} // namespace Vorn
