#pragma once

// One drawable unit: a material and its geometry (kept by the renderer), a sort key, and the
// variant of the same batch drawn in the transparent pass.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tMaterial.hpp"

namespace Ekr::Gfx
{
class tRenderBatch : public tThreadSafeRefCounter
{
public:
    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }
    // The batch itself when it has no separate transparent variant.
    tRenderBatch* fTransparentVariant() noexcept
    {
        return mTransparentVariant ? mTransparentVariant.fGetRawPtr() : this;
    }

    tRefCounterPtr<tMaterial> mMaterial;
    tRefCounterPtr<tRenderBatch> mTransparentVariant;
    u32 mKey = 0;
};
} // namespace Ekr::Gfx
