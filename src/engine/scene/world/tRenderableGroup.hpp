#pragma once

// An entity that hands the renderer a changing set of render instances of its own instead of
// filing renderables in the spatial sets: ground cover. While spawned it is in its scene
// graph's list of renderable groups; once a frame the first viewport's camera is given to it
// before rendering, and views collect its instances.

#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr
{
class tRenderableGroup : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    // Called once per collected instance (arrays of one).
    using tCollector = void (*)(void* user, Gfx::tRenderableEntity* const* instances, u32 count);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;

    virtual bool fIsActive() const { return true; }
    virtual void fPrepareForCamera(const Gfx::tCamera&) {}
    virtual void fCollectRenderables(tCollector, void*, bool /*shadowPass*/) {}

    const tGrowableArray<tRefCounterPtr<Gfx::tRenderableEntity>>& fRenderInstances() const noexcept
    {
        return mRenderInstances;
    }

protected:
    tGrowableArray<tRefCounterPtr<Gfx::tRenderableEntity>> mRenderInstances;
};
} // namespace Ekr
