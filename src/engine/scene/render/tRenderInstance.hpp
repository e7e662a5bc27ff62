#pragma once

// What render lists store: a tint, a render batch and the world matrix to draw it with, and the
// per-instance values shaders and the renderer may ask for. The batch may be replaced from any
// thread while another reads it.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <atomic>

namespace Ekr::Gfx
{
class tDrawable;
class tSceneLight;

// How a line of text is drawn: clipped to a scissor rectangle (left, top, right, bottom in
// target pixels) and with a drop shadow shifted by (dx, dy) in the text's own axes.
struct tTextSettings
{
    bool mScissor = false;
    f32 mScissorRect[4] = {};
    bool mShadow = false;
    u8 mShadowDx = 0;
    u8 mShadowDy = 0;
};

class tRenderInstance
{
public:
    tRenderInstance() noexcept = default;
    tRenderInstance(const tRenderInstance&) = delete;
    tRenderInstance& operator=(const tRenderInstance&) = delete;
    virtual ~tRenderInstance() = default;

    virtual Math::tVec4f fInstanceVector(const tStringPtr&, u32)
    {
        return Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    virtual s32 fInstanceInt(u32, u32) { return 0; }
    virtual f32 fFarFadeOutDistance() const { return 0.0f; }
    virtual f32 fFadeBandDistance() const { return 25.0f; }
    // The object being drawn, for the queries of the glue (transition objects); null for none.
    virtual const tDrawable* fDrawable() const { return nullptr; }
    // The text settings of an object that draws text; null for other objects.
    virtual const tTextSettings* fTextSettings() const { return nullptr; }
    // The object's world box, for the lights that touch it; false when it has none.
    virtual bool fLightingBox(Math::tAabbf& box) const
    {
        (void)box;
        return false;
    }
    // The matrix palette of the object's skin map and its number of matrices; null without one.
    virtual const Math::tMat3f* fSkinningPalette(u32& count) const
    {
        count = 0;
        return nullptr;
    }

    // A counted copy of the current batch.
    tRefCounterPtr<tRenderBatch> fRenderBatch() const noexcept
    {
        fLock();
        tRefCounterPtr<tRenderBatch> batch = mRenderBatch;
        mLock.clear(std::memory_order_release);
        return batch;
    }
    void fAssignRenderBatch(tRenderBatch* batch) noexcept
    {
        tRefCounterPtr<tRenderBatch> keep(batch);
        fLock();
        std::swap(keep, mRenderBatch);
        mLock.clear(std::memory_order_release);
    }

    // The tint whose opacity (its alpha times the alpha factor) is scaled by `factor`.
    Math::tVec4f fScaledTint(f32 factor) const noexcept
    {
        return Math::tVec4f(mTint.x, mTint.y, mTint.z, mTint.w * mAlphaFactor * factor);
    }

    Math::tVec4f mTint{1.0f, 1.0f, 1.0f, 1.0f};
    // Multiplies the tint's alpha where the instance is drawn.
    f32 mAlphaFactor = 1.0f;
    const Math::tMat3f* mWorldMatrix = &Math::tMat3f::cIdentity;

private:
    void fLock() const noexcept
    {
        while (mLock.test_and_set(std::memory_order_acquire))
        {
        }
    }

    mutable std::atomic_flag mLock = ATOMIC_FLAG_INIT;
    tRefCounterPtr<tRenderBatch> mRenderBatch;
};

// The lights an instance is drawn with (at most six). A view shares one combination among all
// the instances lit by the same lights, so that drawing sets lights only where they change;
// unlit instances share the empty one. Combinations come from a locked pool: views may gather
// on several threads.
class tLightCombo : public tPooledObject<tLightCombo, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tLightCombo";
    static constexpr u32 cMaxLights = 6;

    static const tLightCombo& fEmpty() noexcept
    {
        static const tLightCombo empty;
        return empty;
    }
    // The same lights in any order.
    bool fEquals(const tSceneLight* const* lights, u32 count) const noexcept
    {
        if (count != mLightCount)
        {
            return false;
        }
        for (u32 i = 0; i < count; ++i)
        {
            bool found = false;
            for (u32 j = 0; j < mLightCount && !found; ++j)
            {
                found = mLights[j] == lights[i];
            }
            if (!found)
            {
                return false;
            }
        }
        return true;
    }

    const tSceneLight* mLights[cMaxLights] = {};
    u32 mLightCount = 0;
};

// One entry of a view's render lists: the object drawn (its tint, opacity and world matrix),
// the batch that draws it, its lights, an optional per-pass cull test, the sort depth and the
// factor of the object's opacity (below 1 while it fades).
struct tRenderRecord
{
    using tCullCallback = bool (*)(const tRenderInstance& object, const void* pass, const void* screen);

    tRenderInstance* mInstance = nullptr;
    tRefCounterPtr<tRenderBatch> mBatch;
    const tLightCombo* mLightCombo = &tLightCombo::fEmpty();
    tCullCallback mCullCallback = nullptr;
    f32 mSortDistance = 0.0f;
    f32 mScale = 1.0f;

    // The object's tint with its opacity times mScale; white without an object.
    Math::tVec4f fTint() const noexcept
    {
        if (mInstance == nullptr)
        {
            return Math::tVec4f(1.0f, 1.0f, 1.0f, mScale);
        }
        return mInstance->fScaledTint(mScale);
    }
};
} // namespace Ekr::Gfx
