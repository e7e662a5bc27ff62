#include "vorn/containers/RBTree.hpp"

#include <utility>

namespace Vorn::RBTree
{
namespace
{
using Node = RBTreeNode;

bool IsRed(const Node* node)
{
    return node && node->colour == Node::RED;
}

void RotateLeft(Node* x, Node*& root)
{
    Node* y = x->right;
    x->right = y->left;
    if (y->left)
        y->left->parent = x;
    y->parent = x->parent;
    if (x == root)
        root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void RotateRight(Node* x, Node*& root)
{
    Node* y = x->left;
    x->left = y->right;
    if (y->right)
        y->right->parent = x;
    y->parent = x->parent;
    if (x == root)
        root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

Node* Minimum(Node* node)
{
    while (node->left)
        node = node->left;
    return node;
}

Node* Maximum(Node* node)
{
    while (node->right)
        node = node->right;
    return node;
}
} // namespace

void Init(RBTreeNode& header) noexcept
{
    header.left = &header;
    header.right = &header;
    header.parent = nullptr;
    header.colour = Node::RED;
}

RBTreeNode* Next(const RBTreeNode* cnode) noexcept
{
    Node* node = const_cast<Node*>(cnode);
    if (node->right)
        return Minimum(node->right);
    Node* up = node->parent;
    while (node == up->right)
    {
        node = up;
        up = up->parent;
    }
    // Stepping past the rightmost node ends on the header, whose parent is the root.
    if (node->right != up)
        node = up;
    return node;
}

RBTreeNode* Prev(const RBTreeNode* cnode) noexcept
{
    Node* node = const_cast<Node*>(cnode);
    if (node->colour == Node::RED && (!node->parent || node->parent->parent == node))
        return node->right; // the header: its right link is the rightmost node
    if (node->left)
        return Maximum(node->left);
    Node* up = node->parent;
    while (node == up->left)
    {
        node = up;
        up = up->parent;
    }
    return up;
}

void InsertAndRebalance(RBTreeNode& header, RBTreeNode* node, RBTreeNode* parent, bool left) noexcept
{
    Node*& root = header.parent;
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    node->colour = Node::RED;
    if (left)
    {
        parent->left = node;
        if (parent == &header)
        {
            header.parent = node;
            header.right = node;
        }
        else if (parent == header.left)
            header.left = node;
    }
    else
    {
        parent->right = node;
        if (parent == header.right)
            header.right = node;
    }
    Node* x = node;
    while (x != root && x->parent->colour == Node::RED)
    {
        Node* grand = x->parent->parent;
        if (x->parent == grand->left)
        {
            Node* uncle = grand->right;
            if (IsRed(uncle))
            {
                x->parent->colour = Node::BLACK;
                uncle->colour = Node::BLACK;
                grand->colour = Node::RED;
                x = grand;
            }
            else
            {
                if (x == x->parent->right)
                {
                    x = x->parent;
                    RotateLeft(x, root);
                }
                x->parent->colour = Node::BLACK;
                grand->colour = Node::RED;
                RotateRight(grand, root);
            }
        }
        else
        {
            Node* uncle = grand->left;
            if (IsRed(uncle))
            {
                x->parent->colour = Node::BLACK;
                uncle->colour = Node::BLACK;
                grand->colour = Node::RED;
                x = grand;
            }
            else
            {
                if (x == x->parent->left)
                {
                    x = x->parent;
                    RotateRight(x, root);
                }
                x->parent->colour = Node::BLACK;
                grand->colour = Node::RED;
                RotateLeft(grand, root);
            }
        }
    }
    root->colour = Node::BLACK;
}

void EraseAndRebalance(RBTreeNode& header, RBTreeNode* z) noexcept
{
    Node*& root = header.parent;
    Node*& leftmost = header.left;
    Node*& rightmost = header.right;
    Node* y = z;
    Node* x = nullptr;
    Node* xParent = nullptr;
    if (!y->left)
        x = y->right;
    else if (!y->right)
        x = y->left;
    else
    {
        y = Minimum(y->right);
        x = y->right;
    }
    if (y != z)
    {
        // Two children: the successor y takes z's place.
        z->left->parent = y;
        y->left = z->left;
        if (y != z->right)
        {
            xParent = y->parent;
            if (x)
                x->parent = y->parent;
            y->parent->left = x;
            y->right = z->right;
            z->right->parent = y;
        }
        else
            xParent = y;
        if (root == z)
            root = y;
        else if (z->parent->left == z)
            z->parent->left = y;
        else
            z->parent->right = y;
        y->parent = z->parent;
        std::swap(y->colour, z->colour);
        y = z;
    }
    else
    {
        xParent = y->parent;
        if (x)
            x->parent = y->parent;
        if (root == z)
            root = x;
        else if (z->parent->left == z)
            z->parent->left = x;
        else
            z->parent->right = x;
        if (leftmost == z)
            leftmost = z->right ? Minimum(x) : z->parent;
        if (rightmost == z)
            rightmost = z->left ? Maximum(x) : z->parent;
    }
    if (y->colour != Node::RED)
    {
        while (x != root && !IsRed(x))
        {
            if (x == xParent->left)
            {
                Node* w = xParent->right;
                if (IsRed(w))
                {
                    w->colour = Node::BLACK;
                    xParent->colour = Node::RED;
                    RotateLeft(xParent, root);
                    w = xParent->right;
                }
                if (!IsRed(w->left) && !IsRed(w->right))
                {
                    w->colour = Node::RED;
                    x = xParent;
                    xParent = xParent->parent;
                }
                else
                {
                    if (!IsRed(w->right))
                    {
                        w->left->colour = Node::BLACK;
                        w->colour = Node::RED;
                        RotateRight(w, root);
                        w = xParent->right;
                    }
                    w->colour = xParent->colour;
                    xParent->colour = Node::BLACK;
                    if (w->right)
                        w->right->colour = Node::BLACK;
                    RotateLeft(xParent, root);
                    break;
                }
            }
            else
            {
                Node* w = xParent->left;
                if (IsRed(w))
                {
                    w->colour = Node::BLACK;
                    xParent->colour = Node::RED;
                    RotateRight(xParent, root);
                    w = xParent->left;
                }
                if (!IsRed(w->right) && !IsRed(w->left))
                {
                    w->colour = Node::RED;
                    x = xParent;
                    xParent = xParent->parent;
                }
                else
                {
                    if (!IsRed(w->left))
                    {
                        w->right->colour = Node::BLACK;
                        w->colour = Node::RED;
                        RotateLeft(w, root);
                        w = xParent->left;
                    }
                    w->colour = xParent->colour;
                    xParent->colour = Node::BLACK;
                    if (w->left)
                        w->left->colour = Node::BLACK;
                    RotateRight(xParent, root);
                    break;
                }
            }
        }
        if (x)
            x->colour = Node::BLACK;
    }
}

S32 CheckSubtree(const RBTreeNode* node, const RBTreeNode* parent) noexcept
{
    if (!node)
        return 1;
    if (node->parent != parent)
        return -1;
    if (node->colour == Node::RED && (IsRed(node->left) || IsRed(node->right)))
        return -1;
    const S32 left = CheckSubtree(node->left, node);
    const S32 right = CheckSubtree(node->right, node);
    if (left < 0 || right < 0 || left != right)
        return -1;
    return left + (node->colour == Node::BLACK ? 1 : 0);
}
} // namespace Vorn::RBTree
