/*
 * Searches, links, unlinks and rotates nodes that the caller supplies, so a change to the tree is
 * only a rewrite of left, right and root pointers. Insert and Remove both start from TreeFind,
 * whose parent result tells them which pointer to rewrite. Unless told otherwise they finish with
 * Rebalance, which asks FindImbalance for one node at a time until none is left. The iterator
 * makes up for the lack of parent links with a stack of nodes still waiting for their turn.
 */
#include "vorn/containers/BinaryTree.hpp"

namespace Vorn
{
bool TreeFind(BinaryTreeNode* root, U32 key, BinaryTreeNode*& found, BinaryTreeNode*& parent) noexcept
{
    // After a miss, parent is the last node visited, where Insert hangs the new one; null then
    // means an empty tree. After a hit, null means the root matched.
    parent = nullptr;
    for (BinaryTreeNode* node = root; node;)
    {
        if (key == node->key)
        {
            found = node;
            return true;
        }
        parent = node;
        node = key < node->key ? node->left : node->right;
    }
    found = nullptr;
    return false;
}

bool BinaryTree::Insert(BinaryTreeNode* node, bool rebalance) noexcept
{
    BinaryTreeNode* found;
    BinaryTreeNode* parent;
    if (TreeFind(mRoot, node->key, found, parent))
        return false;
    // Height and the iterator follow these links, so leftovers from earlier use must go.
    node->left = node->right = nullptr;
    if (!parent)
        mRoot = node;
    else if (node->key < parent->key)
        parent->left = node;
    else
        parent->right = node;
    if (rebalance)
        Rebalance();
    return true;
}

bool BinaryTree::Remove(U32 key, bool rebalance) noexcept
{
    BinaryTreeNode* node;
    BinaryTreeNode* parent;
    if (!TreeFind(mRoot, key, node, parent))
        return false;
    BinaryTreeNode* replacement;
    if (node->left && node->right)
    {
        // The rightmost node of the left subtree takes the removed node's links and place.
        BinaryTreeNode* predecessorParent = node;
        BinaryTreeNode* predecessor = node->left;
        while (predecessor->right)
        {
            predecessorParent = predecessor;
            predecessor = predecessor->right;
        }
        // Say 5 is removed, with 2 on its left, 4 right of 2 and 3 left of 4: 2 takes 3 as its
        // right child, then 4 takes 2 as its left. A predecessor that is itself the left child
        // keeps its own left subtree.
        if (predecessorParent != node)
        {
            predecessorParent->right = predecessor->left;
            predecessor->left = node->left;
        }
        predecessor->right = node->right;
        replacement = predecessor;
    }
    else
        replacement = node->left ? node->left : node->right;
    if (!parent)
        mRoot = replacement;
    else if (parent->left == node)
        parent->left = replacement;
    else
        parent->right = replacement;
    node->left = node->right = nullptr;
    if (mRoot && rebalance)
        Rebalance();
    return true;
}

void BinaryTree::Clear() noexcept
{
    while (mRoot)
        Remove(mRoot->key, false);
}

S32 BinaryTree::Height(const BinaryTreeNode* node) noexcept
{
    if (!node)
        return -1;
    const S32 left = Height(node->left);
    const S32 right = Height(node->right);
    return 1 + (left > right ? left : right);
}

BinaryTreeNode** BinaryTree::FindImbalance(BinaryTreeNode** link) noexcept
{
    BinaryTreeNode* node = *link;
    if (!node)
        return nullptr;
    // Children come first, so both subtrees of the node found are already balanced.
    if (BinaryTreeNode** found = FindImbalance(&node->left))
        return found;
    if (BinaryTreeNode** found = FindImbalance(&node->right))
        return found;
    // The gap can exceed 2 after inserts without rebalancing: keys 1, 4, 2, 6, 3, 5, 7 give the
    // root -1 - 2 = -3.
    const S32 balance = Height(node->left) - Height(node->right);
    return (balance >= 2 || balance <= -2) ? link : nullptr;
}

void BinaryTree::Rebalance() noexcept
{
    // A rotation changes the heights above it, so each pass searches again from the root. The link
    // is mRoot or a parent's child field, and writing through it reattaches the pivot either way.
    while (BinaryTreeNode** link = FindImbalance(&mRoot))
    {
        BinaryTreeNode* node = *link;
        if (Height(node->left) < Height(node->right))
        {
            BinaryTreeNode* pivot = node->right;
            if (Height(pivot->left) > Height(pivot->right))
            {
                // A left-heavy pivot turns first, then the node, in the same pass: turning only the
                // pivot can leave its new subtree out of balance the other way, and the next pass
                // would turn it straight back.
                BinaryTreeNode* inner = pivot->left;
                pivot->left = inner->right;
                inner->right = pivot;
                node->right = inner;
                pivot = inner;
            }
            node->right = pivot->left;
            pivot->left = node;
            *link = pivot;
        }
        else
        {
            BinaryTreeNode* pivot = node->left;
            if (Height(pivot->right) > Height(pivot->left))
            {
                // The mirror case: with keys 3, 1, 2 the inner node 2 rises above 1, then above 3.
                BinaryTreeNode* inner = pivot->right;
                pivot->right = inner->left;
                inner->left = pivot;
                node->left = inner;
                pivot = inner;
            }
            node->left = pivot->right;
            pivot->right = node;
            *link = pivot;
        }
    }
}

bool TreeStackIterator::Push(BinaryTreeNode* node) noexcept
{
    if (mDepth == MAX_DEPTH)
    {
        // Stays set, so later calls to Next answer null instead of resuming with nodes skipped.
        mStopped = true;
        return false;
    }
    mStack[mDepth++] = node;
    return true;
}

bool TreeStackIterator::DescendLeft(BinaryTreeNode* node) noexcept
{
    for (; node; node = node->left)
    {
        if (!Push(node))
            return false;
    }
    return true;
}

BinaryTreeNode* TreeStackIterator::Next() noexcept
{
    if (mStopped)
        return nullptr;
    if (!mStarted)
    {
        mStarted = true;
        mDepth = 0;
        if (!DescendLeft(mRoot))
            return nullptr;
    }
    if (mDepth == 0)
        return nullptr;
    BinaryTreeNode* node = mStack[--mDepth];
    // Stacking the right subtree's left spine now puts the successor on top for the next call. If
    // it does not fit, this node is not answered either.
    if (!DescendLeft(node->right))
        return nullptr;
    return node;
}
} // namespace Vorn
