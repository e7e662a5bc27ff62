#include "engine/resource/depot/tResourceProvider.hpp"

namespace Ekr
{
void tResourceAddedEvent::fConnect(tObserver& observer)
{
    if (mObservers.fFind(&observer) == nullptr)
    {
        mObservers.fPushBack(&observer);
    }
}

void tResourceAddedEvent::fDisconnect(tObserver& observer) noexcept
{
    mObservers.fFindAndErase(&observer);
}

void tResourceAddedEvent::fRaise(const tResourceId& id)
{
    const tGrowableArray<tObserver*> snapshot = mObservers;
    if (mOneShot)
    {
        fDisconnectAll();
    }
    for (tObserver* observer : snapshot)
    {
        if (observer->mCallback != nullptr)
        {
            observer->mCallback(observer->mUser, id);
        }
    }
}
} // namespace Ekr
