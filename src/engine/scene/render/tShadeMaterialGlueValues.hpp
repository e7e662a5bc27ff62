#pragma once

// The values a shading material hands to the glue of its material file by index: its samplers
// (a texture source with its own texture and an information vector), its vectors, the names of
// the dynamic vectors its objects answer, and the back-face flip. Out-of-range indices fall back
// on the pass's default texture, the vector (1, 1, 1, 1), null or the empty name.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <vector>

namespace Ekr::Gfx
{
struct tPassContext;

struct tShadeMaterialGlueValues
{
    // Texture sources: the entry's own texture, or the pass's second scene texture; any other
    // value is the pass's default texture.
    static constexpr u32 cTexSrcOwn = 0;
    static constexpr u32 cTexSrcSecondScene = 2;

    struct tTextureGlue
    {
        u32 mTexSrc = cTexSrcOwn;
        tTextureReference mTexRef;
        Math::tVec4f mInfo{1.0f, 1.0f, 1.0f, 1.0f};
    };

    const tTextureReference& fSampler(u32 index, const tPassContext& context) const noexcept;
    // The entry's texture and information vector; out of range the default texture and
    // (1, 1, 1, 1).
    const tTextureReference& fAtlasSampler(u32 index, const tPassContext& context,
                                           Math::tVec4f& info) const noexcept;
    const Math::tVec4f* fVector(u32 index) const noexcept;
    tStringPtr fString(u32 index) const noexcept;

    std::vector<tTextureGlue> mSamplers;
    std::vector<Math::tVec4f> mVectors;
    std::vector<tStringPtr> mStrings;
    f32 mBackFaceFlip = 0.0f;
    u32 mUseDynamicConstants = 0;
};
} // namespace Ekr::Gfx
