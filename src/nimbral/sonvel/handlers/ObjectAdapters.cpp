/*
 * Picks the observer callback for an event by its dynamic type; the binding's OnEvent passes each
 * event on to Dispatch while it has an owner.
 */
#include "nimbral/sonvel/handlers/ObjectAdapters.hpp"

namespace nimbral::sonvel
{
EResult ObjectObserver::Dispatch(const Event& event) noexcept
{
    if (IsExactlyA<ResultEvent>(event))
        return OnResult(static_cast<const ResultEvent&>(event));
    if (IsA<objectObserver::outEvent::Event>(event))
    {
        // Both tests are exact, so an event derived from Discovered or Gone matches neither and
        // gets NotImplemented.
        if (IsExactlyA<objectObserver::outEvent::Discovered>(event))
            return OnDiscovered(static_cast<const objectObserver::outEvent::Discovered&>(event));
        if (IsExactlyA<objectObserver::outEvent::Gone>(event))
            return OnGone(static_cast<const objectObserver::outEvent::Gone&>(event));
        return EResult::NotImplemented;
    }
    if (IsA<ResultEvent>(event))
        return OnResult(static_cast<const ResultEvent&>(event));
    return EResult::NotImplemented;
}

EResult ObjectObserverBinding::OnEvent(Event& event) noexcept
{
    return mOwner ? mOwner->Dispatch(event) : EResult(EResult::Failed);
}
} // namespace nimbral::sonvel
