/*
 * Collects effect names from animation packs as they load: the connected listener passes each pack
 * on, and its events of the registered type add their tags to a list without duplicates.
 */
#include "game/effects/tGameEffects.hpp"

namespace Gav
{
tGameEffects::tGameEffects(Ekr::u32 effectEventType) noexcept
    : mEffectEventType(effectEventType),
      mPackListener(this, [](void* self, const Ekr::lip::tAnimPackFile* pack)
                    { static_cast<tGameEffects*>(self)->fOnAnimPackLoaded(*pack); })
{
}

tGameEffects::~tGameEffects() = default;

void tGameEffects::fStart()
{
    Ekr::Anim::fPackLoadedNotifier().fConnect(&mPackListener);
}

void tGameEffects::fStop()
{
    Ekr::Anim::fPackLoadedNotifier().fDisconnect(&mPackListener);
}

void tGameEffects::fOnAnimPackLoaded(const Ekr::lip::tAnimPackFile& pack)
{
    for (const Ekr::lip::tKeyFrameAnimation& animation : pack.mAnims)
    {
        for (const Ekr::lip::tKeyFrameAnimation::tKeyFrameEvent& event : animation.mEvents)
        {
            // A tag of 0 means the event names nothing, so there is no effect to file.
            if (event.mEventTypeCppValue != mEffectEventType || event.fTagId() == 0)
            {
                continue;
            }
            const Ekr::tStringPtr name = Ekr::tStringPtr::fShareId(event.fTagId());
            // The search keeps names unique across packs as well as within one, in the order they
            // were first met.
            if (mEffectNames.fFind(name) == nullptr)
            {
                mEffectNames.fPushBack(name);
            }
        }
    }
}
} // namespace Gav
