/*
 * Answers a material's indexed lookups, checking each index against its own vector so that a short
 * or empty list yields a fallback rather than an out-of-bounds read. The returned references and
 * pointers lead into this object or the pass context, so they last only until those change or go
 * away.
 */
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"

#include "engine/scene/render/tPassContext.hpp"

namespace Ekr::Gfx
{
const tTextureReference& tShadeMaterialGlueValues::fSampler(u32 index,
                                                            const tPassContext& context) const noexcept
{
    if (index >= mSamplers.size())
    {
        return context.mDefaultTexture;
    }
    const tTextureGlue& entry = mSamplers[index];
    switch (entry.mTexSrc)
    {
        case cTexSrcOwn:
            return entry.mTexRef;
        case cTexSrcSecondScene:
            return context.mSecondSceneTexture;
        default:
            return context.mDefaultTexture;
    }
}

const tTextureReference& tShadeMaterialGlueValues::fAtlasSampler(u32 index, const tPassContext& context,
                                                                 Math::tVec4f& info) const noexcept
{
    if (index >= mSamplers.size())
    {
        info = Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
        return context.mDefaultTexture;
    }
    // Unlike fSampler, this ignores mTexSrc: an entry in range gives its own texture, even a null
    // one.
    info = mSamplers[index].mInfo;
    return mSamplers[index].mTexRef;
}

const Math::tVec4f* tShadeMaterialGlueValues::fVector(u32 index) const noexcept
{
    return index < mVectors.size() ? &mVectors[index] : nullptr;
}

tStringPtr tShadeMaterialGlueValues::fString(u32 index) const noexcept
{
    return index < mStrings.size() && !mStrings[index].fNull() ? mStrings[index] : tStringPtr("");
}
} // namespace Ekr::Gfx
