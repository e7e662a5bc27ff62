#pragma once

// A pointer to a player that does not keep it alive: every linked pointer sits in the player's
// own weak list, which the player clears when it goes, so that the pointer then reads null.
// Linking and unlinking take the list's spin lock; one pointer is used by one thread at a time.

#include "engine/base/containers/tLockedList.hpp"

namespace Gav
{
class tPlayer;

class tPlayerWeakPtr
{
public:
    tPlayerWeakPtr() noexcept = default;
    explicit tPlayerWeakPtr(tPlayer* player) noexcept { fReset(player); }
    tPlayerWeakPtr(const tPlayerWeakPtr& other) noexcept { fReset(other.fGet()); }
    tPlayerWeakPtr& operator=(const tPlayerWeakPtr& other) noexcept
    {
        if (this != &other)
        {
            fReset(other.fGet());
        }
        return *this;
    }
    ~tPlayerWeakPtr() { fUnlink(); }

    // The player while the pointer is linked into its list, else null.
    tPlayer* fGet() const noexcept { return mNode.fIsLinked() ? mTarget : nullptr; }
    explicit operator bool() const noexcept { return fGet() != nullptr; }
    bool fIsLinked() const noexcept { return mNode.fIsLinked(); }

    // Takes the pointer out of its player's list; false when it was not linked. The target
    // word stays as it is.
    bool fUnlink() noexcept;
    // The target when the pointer was linked, else null; then unlinks it.
    tPlayer* fDetach() noexcept;
    // Detaches, then points at the player, linked at the head of its list; the new target.
    tPlayer* fReset(tPlayer* player) noexcept;

    // The list node, for the player's list.
    Ekr::tLockedListNode& fNode() noexcept { return mNode; }

private:
    Ekr::tLockedListNode mNode;
    tPlayer* mTarget = nullptr;
};
} // namespace Gav
