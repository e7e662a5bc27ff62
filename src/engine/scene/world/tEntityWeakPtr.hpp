#pragma once

// A reference to an entity (any logic, in fact) that does not keep it alive and reads null
// once the target is deleted or destroyed. It links itself into the target's weak-pointer
// list; the target unlinks every such pointer when it is deleted and again when it dies.
// Pointers may be made, reset and destroyed on several threads: the list changes only under
// the target's spin lock. Reading is meant for the thread that deletes entities.

#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tEntity;

class tEntityWeakPtr : private tLockedListNode
{
public:
    tEntityWeakPtr() noexcept = default;
    explicit tEntityWeakPtr(tLogic* target) noexcept;
    // Links to the other's current target (nothing when the other is unlinked).
    tEntityWeakPtr(const tEntityWeakPtr& other) noexcept;
    tEntityWeakPtr& operator=(const tEntityWeakPtr& other) noexcept;
    ~tEntityWeakPtr() { fUnlink(); }

    // The target while linked, else null.
    tLogic* fGet() const noexcept { return fIsLinked() ? mTarget : nullptr; }
    // The target as an entity (null when it is not one or is gone).
    tEntity* fGetEntity() const noexcept;
    bool fIsNull() const noexcept { return fGet() == nullptr; }
    // Leaves the target's list; the target word keeps its value.
    void fUnlink() noexcept;
    // The target, then unlinks.
    tLogic* fDetach() noexcept;
    // Detaches, then links to the new target (nothing for null). Returns the new target.
    tLogic* fReset(tLogic* target) noexcept;

private:
    tLogic* mTarget = nullptr;
};
} // namespace Ekr
