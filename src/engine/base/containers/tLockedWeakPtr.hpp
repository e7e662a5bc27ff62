#pragma once

// A pointer to an object that does not keep it alive: every linked pointer sits in the
// target's own weak list (a `tLockedList` the target hands out through `fWeakList()`), which
// the target clears when it goes, so that the pointer then reads null. Linking and unlinking
// take the list's spin lock; one pointer is used by one thread at a time.

#include "engine/base/containers/tLockedList.hpp"

namespace Ekr
{
template <typename T>
class tLockedWeakPtr
{
public:
    tLockedWeakPtr() noexcept = default;
    explicit tLockedWeakPtr(T* target) noexcept { fReset(target); }
    tLockedWeakPtr(const tLockedWeakPtr& other) noexcept { fReset(other.fGet()); }
    tLockedWeakPtr& operator=(const tLockedWeakPtr& other) noexcept
    {
        if (this != &other)
        {
            fReset(other.fGet());
        }
        return *this;
    }
    ~tLockedWeakPtr() { fUnlink(); }

    // The target while the pointer is linked into its list, else null.
    T* fGet() const noexcept { return mNode.fIsLinked() ? mTarget : nullptr; }
    explicit operator bool() const noexcept { return fGet() != nullptr; }

    // Takes the pointer out of its target's list; false when it was not linked. The target
    // word stays as it is.
    bool fUnlink() noexcept
    {
        if (!mNode.fIsLinked() || mTarget == nullptr)
        {
            return false;
        }
        mTarget->fWeakList().fRemove(mNode);
        return true;
    }
    // The target when the pointer was linked, else null; then unlinks it.
    T* fDetach() noexcept
    {
        T* const target = fGet();
        fUnlink();
        return target;
    }
    // Detaches, then points at the target, linked at the head of its list; the new target.
    T* fReset(T* target) noexcept
    {
        fDetach();
        mTarget = target;
        if (target != nullptr)
        {
            target->fWeakList().fPushFront(mNode);
        }
        return target;
    }

private:
    tLockedListNode mNode;
    T* mTarget = nullptr;
};
} // namespace Ekr
