#include "nimbral/sonvel/ObjectEvents.hpp"

namespace nimbral::sonvel::object::inEvent
{
Create::Create(const Create& other) noexcept
    : Event(other), sessionRefId(other.sessionRefId), role(other.role), handlerRefId(other.handlerRefId)
{
    objectRefId = -1;
    // A class whose copy functions were never filed (OwnedDataContainer::FileClass) cannot be
    // copied through a base reference: the copy then points at the sender's container, which
    // outlives the request as it does for a request built on the stack.
    container = other.container && mCopy.SetCopy(*other.container) ? mCopy.Get() : other.container;
}
} // namespace nimbral::sonvel::object::inEvent
