#pragma once

// The game's effects object, as far as animation concerns it: while started it hears of every
// animation pack that loads and files the tag of each key-frame event of its registered event
// type as the name of an effect the animations will play, so that those effects can be made
// ready before a unit needs them.

#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
class tGameEffects
{
public:
    // Effect events are the key-frame events of this type.
    explicit tGameEffects(Ekr::u32 effectEventType) noexcept;
    ~tGameEffects();
    tGameEffects(const tGameEffects&) = delete;
    tGameEffects& operator=(const tGameEffects&) = delete;

    // Starts and stops listening to the packs that load.
    void fStart();
    void fStop();

    // Files the tag of every effect event of every animation of the pack, each name once.
    void fOnAnimPackLoaded(const Ekr::lip::tAnimPackFile& pack);

    const Ekr::tGrowableArray<Ekr::tStringPtr>& fEffectNames() const noexcept { return mEffectNames; }

private:
    Ekr::u32 mEffectEventType;
    Ekr::tGrowableArray<Ekr::tStringPtr> mEffectNames;
    Ekr::Anim::tPackLoadedNotifier::tListener mPackListener;
};
} // namespace Gav
