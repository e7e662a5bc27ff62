/*
 * Decides whether a named effect starts and keeps a list of those started. An installed player
 * answers for every name that is not empty; without one, the name is looked up among the
 * registered names and a match is added to the list. Names, list and player sit in one recorder
 * made on first use, so all callers share them.
 */
#include "engine/scene/breakables/Effects.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr::Effects
{
namespace
{
struct tRecorder
{
    tGrowableArray<tStringPtr> mNames;
    tGrowableArray<tEffectPlay> mPlays;
    tPlayer mPlayer = nullptr;
};

tRecorder& fRecorder()
{
    static tNeverDestroyed<tRecorder> recorder;
    return recorder.fGet();
}
} // namespace

void fSetPlayer(tPlayer player) noexcept
{
    fRecorder().mPlayer = player;
}

void fRegisterEffect(const tStringPtr& name)
{
    if (!name.fEmpty() && !fIsEffect(name))
    {
        fRecorder().mNames.fPushBack(name);
    }
}

void fClearRegisteredEffects()
{
    fRecorder().mNames.fSetCount(0);
}

bool fIsEffect(const tStringPtr& name)
{
    const tGrowableArray<tStringPtr>& names = fRecorder().mNames;
    for (u32 i = 0; i < names.fCount(); ++i)
    {
        if (names[i] == name)
        {
            return true;
        }
    }
    return false;
}

bool fPlayEffect(tEntity& entity, const tStringPtr& name, const tEffectParams& params)
{
    if (name.fEmpty())
    {
        return false;
    }
    // A player plays it at once: nothing is kept for anyone to pick up.
    if (const tPlayer player = fRecorder().mPlayer)
    {
        return player(entity, name, params);
    }
    if (!fIsEffect(name))
    {
        return false;
    }
    tEffectPlay play;
    // A weak reference, so a recorded play does not keep its entity alive.
    play.mEntity.fReset(&entity);
    play.mName = name;
    play.mParams = params;
    fRecorder().mPlays.fPushBack(play);
    return true;
}

// The live list, not a copy: later plays append to it and fClearPlays empties it.
const tGrowableArray<tEffectPlay>& fPlays()
{
    return fRecorder().mPlays;
}

void fClearPlays()
{
    fRecorder().mPlays.fSetCount(0);
}
} // namespace Ekr::Effects
