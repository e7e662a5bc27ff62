/*
 * Keeps each weak pointer's place in its target's list in step with the target it names.
 * Construction, copying and assignment all go through fReset, which leaves the old list before
 * joining the new one.
 */
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
tEntityWeakPtr::tEntityWeakPtr(tLogic* target) noexcept
{
    fReset(target);
}

tEntityWeakPtr::tEntityWeakPtr(const tEntityWeakPtr& other) noexcept
{
    fReset(other.fGet());
}

tEntityWeakPtr& tEntityWeakPtr::operator=(const tEntityWeakPtr& other) noexcept
{
    if (this != &other)
    {
        fReset(other.fGet());
    }
    return *this;
}

tEntity* tEntityWeakPtr::fGetEntity() const noexcept
{
    return fLogicCast<tEntity>(fGet());
}

void tEntityWeakPtr::fUnlink() noexcept
{
    if (mTarget != nullptr && fIsLinked())
    {
        mTarget->fWeakPointers().fRemove(*this);
    }
}

tLogic* tEntityWeakPtr::fDetach() noexcept
{
    // Read before unlinking, because fGet answers null afterwards.
    tLogic* target = fGet();
    fUnlink();
    return target;
}

tLogic* tEntityWeakPtr::fReset(tLogic* target) noexcept
{
    fDetach();
    // Overwritten only after fDetach, because fUnlink reaches the old list through this word.
    mTarget = target;
    if (target != nullptr)
    {
        target->fWeakPointers().fPushFront(*this);
    }
    return target;
}
} // namespace Ekr
