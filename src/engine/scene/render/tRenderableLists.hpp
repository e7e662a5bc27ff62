#pragma once

// The seven render lists of a view or a shadow cascade, in the order renderers use them:
//   0 opaque instances                                    sorted by state
//   1 instances whose state blends into a list of its own  by state
//   2 blended instances without a depth variant           back to front
//   3 opaque instances whose material casts shadows        by state (also in list 0)
//   4 instances whose state asks for a list of its own    by state
//   5 the depth variants of blended instances             by state
//   6 blended instances that have a depth variant         back to front
// Filing decides blended or opaque from the object's opacity and the batch's blending; the
// lists keep their capacity when cleared, so steady frames do not allocate. Drawing the lists
// is the renderer's; it counts what it drew in each list's statistics.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

namespace Ekr::Gfx
{
// Instances drawn, draw runs issued, primitives drawn by primitive type 0-3.
struct tRenderStats
{
    u32 mInstances = 0;
    u32 mRuns = 0;
    u32 mPrimitives[4] = {};

    void fAdd(const tRenderStats& other) noexcept;
    // Triangles drawn: those of triangle lists (type 0) and strips (type 1).
    u32 fTriangles() const noexcept { return mPrimitives[0] + mPrimitives[1]; }
    bool operator==(const tRenderStats&) const noexcept = default;
};

struct tRenderList
{
    tGrowableArray<tRenderRecord> mRecords;
    tRenderStats mStats;

    void fSortByState();
    void fSortBackToFront();
    // The user-interface order: instances with the fixed-key sort bit at `fixedKey`, the
    // others at their depth (a depth equal to the fixed key just below it); larger keys first.
    void fSortScreenSpace(f32 fixedKey);
};

class tRenderableLists
{
public:
    enum : u32
    {
        cOpaque = 0,
        cBlendOwnList = 1,
        cBlended = 2,
        cShadowCasters = 3,
        cOwnList = 4,
        cDepthVariants = 5,
        cBlendedWithDepth = 6,
        cListCount = 7,
    };
    // Opacity below this is blended.
    static constexpr f32 cOpaqueAlpha = 254.0f / 255.0f;

    tRenderableLists() = default;
    virtual ~tRenderableLists() = default;
    tRenderableLists(const tRenderableLists&) = delete;
    tRenderableLists& operator=(const tRenderableLists&) = delete;

    // Files the record by its blending and its material's shadows.
    virtual void fAddInstance(const tRenderRecord& record);
    void fAddToLists(const tRenderRecord& record, bool blended, bool castsShadows);
    // Every count and statistic to 0; capacities kept.
    void fClear();
    void fSort();
    tRenderStats fTotals() const noexcept;

    static bool fIsBlended(const tRenderRecord& record) noexcept;
    static bool fCastsShadows(const tRenderRecord& record) noexcept;

    tRenderList& fList(u32 index) noexcept { return mLists[index]; }
    const tRenderList& fList(u32 index) const noexcept { return mLists[index]; }

private:
    tRenderList mLists[cListCount];
};
} // namespace Ekr::Gfx
