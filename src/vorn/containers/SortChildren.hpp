#pragma once

// Sorts the children of every node of a tree the caller owns, in place, without recursion: the walk
// keeps its pending nodes in a vector of its own, the only memory it takes. The caller keeps the
// tree to this thread meanwhile.

#include "vorn/containers/Sort.hpp"
#include "vorn/containers/Vector.hpp"

namespace Vorn
{
// Sorts the children of the node and of every node below it. Node gives ChildCount() and
// Children(), a pointer to its first child pointer; only the first ChildCount() are sorted. The
// tree is walked with an explicit stack, so its depth costs no call stack; false when that stack
// cannot grow (the nodes sorted so far stay sorted).
template <class Node, class LessFn>
bool SortChildren(Node* node, LessFn less) noexcept
{
    Vector<Node*> pending;
    if (node && !pending.PushBack(node))
        return false;
    while (pending.Count() > 0)
    {
        Node* current = pending.Back();
        pending.PopBack();
        Node** children = current->Children();
        const U32 count = current->ChildCount();
        Sort(children, children + count, less);
        for (U32 i = count; i-- > 0;)
            if (!pending.PushBack(children[i]))
                return false;
    }
    return true;
}
} // namespace Vorn
