#pragma once

// An intrusive doubly linked list guarded by a spin lock of its own. Nodes live inside the
// objects that are linked (weak references to an object sit in that object's list) and the
// list allocates nothing. Any thread may push, remove or clear; each is one short critical
// section under the list's lock, and no other lock is taken inside it.

#include "engine/base/core/Types.hpp"

#include <atomic>

namespace Ekr
{
// The link member of a listed object. `mBackLink` points at the word that points at this node:
// the list's head for the first node, the previous node's `mNext` otherwise; null while the
// node is not linked. The fields change only under the list's lock; they are atomic so that a
// holder may ask whether its node is still linked without taking the lock.
struct tLockedListNode
{
    std::atomic<tLockedListNode*> mNext{nullptr};
    std::atomic<std::atomic<tLockedListNode*>*> mBackLink{nullptr};

    bool fIsLinked() const noexcept { return mBackLink.load(std::memory_order_acquire) != nullptr; }
};

class tLockedList
{
public:
    tLockedList() noexcept = default;
    tLockedList(const tLockedList&) = delete;
    tLockedList& operator=(const tLockedList&) = delete;

    // Links the node at the head. The node must not be linked.
    void fPushFront(tLockedListNode& node) noexcept;
    // Unlinks the node and nulls its fields. A node that a clear has already unlinked (while
    // its holder waited for the lock) is left alone.
    void fRemove(tLockedListNode& node) noexcept;
    // Unlinks every node from the head on; each is left with null fields.
    void fClear() noexcept;

    // A busy spin: the lock is held only for a few pointer stores. Not re-entrant.
    void fLock() noexcept;
    void fUnlock() noexcept;

    // The head word (the first node, or null); read it while holding the lock.
    const std::atomic<tLockedListNode*>& fHead() const noexcept { return mHead; }

private:
    void fUnlinkLocked(tLockedListNode& node) noexcept;

    std::atomic<tLockedListNode*> mHead{nullptr};
    std::atomic<s32> mLock{0};
};
} // namespace Ekr
