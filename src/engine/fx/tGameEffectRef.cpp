/*
 * Fills a load list on the scene depot with the files of the named effect.
 */
#include "engine/fx/tGameEffectRef.hpp"

#include "engine/fx/tGameEffects.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"

namespace Ekr
{
tGameEffectRef::tGameEffectRef(const tStringPtr& name, bool createNow) : mName(name)
{
    if (createNow)
    {
        fCreate();
    }
}

void tGameEffectRef::fCreate()
{
    tGameEffects& effects = tGameEffects::fInstance();
    // Without a depot mLoadList stays null, so a later call can still load the files, while a
    // filled list turns further calls away.
    tResourceDepot* depot = fSceneDepot();
    // An empty name plays nothing, so there is nothing to load.
    if (mLoadList != nullptr || depot == nullptr || mName.fEmpty())
    {
        return;
    }
    mLoadList = std::make_shared<tResourceLoadList>(*depot);
    effects.fPreloadEffectInto(mName, *mLoadList);
}
} // namespace Ekr
