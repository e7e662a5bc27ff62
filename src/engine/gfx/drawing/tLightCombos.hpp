#pragma once

// The light combinations of one view for one frame, and the list wrapper that gives every
// instance the view gathers its combination as it is filed: the empty one (the view's first)
// for unlit materials and, with deferred shading, for opaque instances, which the light pass
// lights; otherwise the first six lights of the view's list, in order, that are directional or
// touch the object's box. Objects lit by the same lights share one combination.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

namespace Ekr::Gfx
{
class tViewLightCombos
{
public:
    tViewLightCombos() = default;
    tViewLightCombos(const tViewLightCombos&) = delete;
    tViewLightCombos& operator=(const tViewLightCombos&) = delete;
    ~tViewLightCombos() { fReset(); }

    // Gives the frame's combinations back to their pool.
    void fReset();
    // Combination 0, made when the view has none yet.
    const tLightCombo* fEmptyCombo();
    // The view's combination of these lights (any order), made when missing.
    const tLightCombo* fFind(const tSceneLight* const* lights, u32 count);

    u32 fCount() const noexcept { return mCombos.fCount(); }
    const tLightCombo& fCombo(u32 i) const noexcept { return *mCombos[i]; }

private:
    tGrowableArray<tLightCombo*> mCombos;
};

// The lights of the list that light an object with this box (every light when it has none):
// directional ones and those whose bounds touch it, in list order, at most six.
u32 fCollectLights(const tSceneLight* const* lights, u32 count, const Math::tAabbf* box,
                   const tSceneLight* (&out)[tLightCombo::cMaxLights]) noexcept;

// Files into the target lists what a scene hands it, each instance with its combination.
class tLitInstanceCollector : public tRenderableLists
{
public:
    tLitInstanceCollector(tRenderableLists& target, tViewLightCombos& combos,
                          const tSceneLight* const* lights, u32 lightCount, bool deferred);

    void fAddInstance(const tRenderRecord& record) override;

private:
    tRenderableLists& mTarget;
    tViewLightCombos& mCombos;
    const tSceneLight* const* mLights;
    u32 mLightCount;
    bool mDeferred;
};
} // namespace Ekr::Gfx
