#pragma once

// What render lists store: a tint, a render batch and the world matrix to draw it with, and the
// per-instance values shaders and the renderer may ask for. The batch may be replaced from any
// thread while another reads it.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <atomic>

namespace Ekr::Gfx
{
class tDrawable;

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

// One entry of a view's render lists.
struct tRenderRecord
{
    tRenderInstance* mInstance = nullptr;
    tRefCounterPtr<tRenderBatch> mBatch;
    f32 mSortDistance = 0.0f;
    f32 mScale = 1.0f;
};

// A view's render lists; the renderer files each record by its alpha, its material and its sort
// distance.
class tRenderableLists
{
public:
    virtual void fAddInstance(const tRenderRecord& record) = 0;

protected:
    ~tRenderableLists() = default;
};
} // namespace Ekr::Gfx
