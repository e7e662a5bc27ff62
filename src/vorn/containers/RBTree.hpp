#pragma once

// The untyped core of the red-black tree behind every map and set: node links and colour, the
// header (leftmost, rightmost, root), in-order steps, and linking and unlinking with rebalancing.
// It never allocates or frees: the typed tree (Map.hpp) owns the nodes and calls these under its
// own rule of one thread at a time.

#include "vorn/base/Types.hpp"

namespace Vorn
{
// The untyped core of the red-black tree behind every map and set: node links and colour, the
// header (leftmost, rightmost, root), in-order steps and linking and unlinking with rebalancing.
// The header doubles as the end position; it is red, which tells it apart from the black root.
struct RBTreeNode
{
    static constexpr U32 RED = 0;
    static constexpr U32 BLACK = 1;

    RBTreeNode* left = nullptr;
    RBTreeNode* right = nullptr;
    RBTreeNode* parent = nullptr;
    U32 colour = BLACK;
};

namespace RBTree
{
// An empty tree: leftmost = rightmost = the header, no root, colour red.
void Init(RBTreeNode& header) noexcept;
// In-order successor; the successor of the rightmost node is the header.
RBTreeNode* Next(const RBTreeNode* node) noexcept;
// In-order predecessor; the predecessor of the header is the rightmost node.
RBTreeNode* Prev(const RBTreeNode* node) noexcept;
// Links the node as the left (or right) child of the parent, updates the header and rebalances.
void InsertAndRebalance(RBTreeNode& header, RBTreeNode* node, RBTreeNode* parent, bool left) noexcept;
// Unlinks the node (splicing its successor when it has two children), updates the header and
// rebalances. The node is not freed.
void EraseAndRebalance(RBTreeNode& header, RBTreeNode* node) noexcept;
// Number of black nodes on every path from the node down, or -1 when the colours or links break a
// red-black rule somewhere below it (for checks in tests).
S32 CheckSubtree(const RBTreeNode* node, const RBTreeNode* parent) noexcept;
} // namespace RBTree
} // namespace Vorn
