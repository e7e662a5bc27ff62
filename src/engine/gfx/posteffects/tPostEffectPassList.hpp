#pragma once

// A list of post-effect passes run in order: each pass is a pass material, the target set it
// writes (and the slice of it), whether the colour and depth targets are cleared first and
// with which colour, and the pass's name ("Copy", "Gauss Blur" ...). The list's flags say
// whether it holds the ambient-occlusion passes or a tone map.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/posteffects/tPostEffectMaterial.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"

namespace Ekr::Gfx
{
struct tPostEffectPass
{
    tPostEffectMaterialPtr mMaterial;
    // The material's batch, made before the first draw.
    tRefCounterPtr<tRenderBatch> mBatch;
    tRenderToTexture::tPtr mTarget;
    u32 mSlice = 0;
    u16 mClearColor = 0;
    u16 mClearDepth = 0;
    f32 mClearValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* mName = "";
};

class tPostEffectPassList : public tRefCounter
{
public:
    enum : u32
    {
        cHasAmbientOcclusion = 0x1,
        cHasToneMap = 0x2,
    };

    u32 fCount() const noexcept { return mPasses.fCount(); }
    bool fEmpty() const noexcept { return mPasses.fCount() == 0; }

    tGrowableArray<tPostEffectPass> mPasses;
    u32 mFlags = 0;
};
using tPostEffectPassListPtr = tRefCounterPtr<tPostEffectPassList>;
} // namespace Ekr::Gfx
