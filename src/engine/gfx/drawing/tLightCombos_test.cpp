/*
 * Checks which lights an object gets and when objects share a combination. Test lights sit at a
 * point on the x axis and test objects span a range on it, so a light reaches an object exactly
 * when its x lies in the range. The fixture files objects through a collector and looks up the
 * combination each was given; a separate test calls fCollectLights directly for the limit of six.
 */
#include "engine/gfx/drawing/tLightCombos.hpp"

#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// A light that is directional or reaches the boxes crossing x = mX.
class tTestLight final : public tSceneLight
{
public:
    tTestLight(bool directional, f32 x) : mDirectional(directional), mX(x) {}
    // Left empty because these tests look only at which lights are chosen, not at their
    // parameters.
    void fWriteLight(tLightParams&, const Math::tVec3f&) const override {}
    bool fIsDirectional() const override { return mDirectional; }
    // Both ends are inclusive, so a box from 0 to 5 touches lights at 0 and at 5.
    bool fTouchesBox(const Math::tAabbf& box) const override { return box.mMin.x <= mX && mX <= box.mMax.x; }

    bool mDirectional;
    f32 mX;
};

// Opaque: its state does not blend.
class tLitMaterial : public tMaterial
{
public:
    tLitMaterial() { mRenderState = tRenderState(); }
    bool fIsLit() const noexcept override { return mLit; }
    bool mLit = true;
};

// Reports a box every time, so the collector never falls back to taking every light for these
// objects.
class tBoxedInstance : public tRenderInstance
{
public:
    explicit tBoxedInstance(const Math::tAabbf& box) : mBox(box) {}
    bool fLightingBox(Math::tAabbf& box) const override
    {
        box = mBox;
        return true;
    }
    Math::tAabbf mBox;
};

class LightCombos : public ::testing::Test
{
protected:
    tRefCounterPtr<tRenderBatch> fBatch(tMaterial& material)
    {
        tRenderBatchDesc desc;
        desc.mState = &material.mRenderState;
        desc.mMaterial = &material;
        desc.fSetPrimitives(2, 0);
        return tRenderBatch::fFindOrCreate(desc);
    }
    // Files an object spanning x0..x1 and answers the combination it was given.
    const tLightCombo* fFile(tLitInstanceCollector& collector, tMaterial& material, f32 x0, f32 x1)
    {
        // The fixture keeps every object alive, since records hold plain pointers to them. It also
        // keeps each address unique, which the search below relies on.
        mObjects.push_back(std::make_unique<tBoxedInstance>(
            Math::tAabbf(Math::tVec3f(x0, 0.0f, 0.0f), Math::tVec3f(x1, 1.0f, 1.0f))));
        tRenderRecord record;
        record.mInstance = mObjects.back().get();
        record.mBatch = fBatch(material);
        collector.fAddInstance(record);
        // Looks through all the lists, because the one a record lands in depends on its material
        // and on deferred shading.
        for (u32 list = 0; list < tRenderableLists::cListCount; ++list)
        {
            for (const tRenderRecord& filed : mLists.fList(list).mRecords)
            {
                if (filed.mInstance == record.mInstance)
                {
                    return filed.mLightCombo;
                }
            }
        }
        ADD_FAILURE() << "not filed";
        return nullptr;
    }

    tRenderableLists mLists;
    tViewLightCombos mCombos;
    std::vector<std::unique_ptr<tBoxedInstance>> mObjects;
};

TEST_F(LightCombos, ObjectsLitByTheSameLightsShareACombination)
{
    const tTestLight a(false, 0.0f), b(false, 5.0f), c(false, 10.0f);
    const tSceneLight* const lights[] = {&a, &b, &c};
    tLitInstanceCollector collector(mLists, mCombos, lights, 3, false);
    tRefCounterPtr<tLitMaterial> lit(new tLitMaterial());
    tRefCounterPtr<tLitMaterial> unlit(new tLitMaterial());
    unlit->mLit = false;

    // The range covers all three lights, so only the unlit material explains combination 0.
    const tLightCombo* unlitCombo = fFile(collector, *unlit, -1.0f, 11.0f);
    EXPECT_EQ(unlitCombo, &mCombos.fCombo(0)) << "unlit: combination 0";
    // From -1 to 6 reaches the lights at 0 and 5 but not the one at 10.
    const tLightCombo* first = fFile(collector, *lit, -1.0f, 6.0f);
    EXPECT_EQ(first->mLightCount, 2u);
    EXPECT_EQ(first->mLights[0], &a);
    EXPECT_EQ(first->mLights[1], &b);
    // Touches the same two lights exactly at its ends, so it must get the same combination and not
    // an equal copy.
    EXPECT_EQ(fFile(collector, *lit, 0.0f, 5.0f), first);
    // The same two lights found in the other order still match.
    const tSceneLight* const reversed[] = {&b, &a};
    EXPECT_TRUE(first->fEquals(reversed, 2));
    // From 4 to 10 reaches the lights at 5 and 10, which makes a new combination.
    EXPECT_NE(fFile(collector, *lit, 4.0f, 10.0f), first);
    EXPECT_EQ(fFile(collector, *lit, 20.0f, 30.0f)->mLightCount, 0u) << "no light reaches it";
    // The three are the empty one, the pair at 0 and 5, and the pair at 5 and 10. The object that
    // no light reaches matched the empty one and added nothing.
    EXPECT_EQ(mCombos.fCount(), 3u);

    // Deferred shading lights opaque instances in its own pass.
    tLitInstanceCollector deferred(mLists, mCombos, lights, 3, true);
    // The same range gave two lights above; with deferred shading the opaque object gets
    // combination 0 instead.
    EXPECT_EQ(fFile(deferred, *lit, -1.0f, 6.0f), unlitCombo);
    // Unlit opaque instances are drawn over the lit result from a list of their own.
    mLists.fClear();
    fFile(deferred, *unlit, -1.0f, 6.0f);
    EXPECT_EQ(mLists.fList(tRenderableLists::cOpaque).mRecords.fCount(), 0u);
    EXPECT_EQ(mLists.fList(tRenderableLists::cOwnList).mRecords.fCount(), 1u);

    // The lists go first, because their records point to combinations that fReset deletes.
    mLists.fClear();
    mCombos.fReset();
    EXPECT_EQ(mCombos.fCount(), 0u);
}

TEST_F(LightCombos, AtMostSixLightsInListOrder)
{
    std::vector<std::unique_ptr<tTestLight>> owned;
    std::vector<const tSceneLight*> lights;
    for (u32 i = 0; i < 7; ++i)
    {
        // At x = 1000 the lights lie far outside the box, so they are accepted only for being
        // directional.
        owned.push_back(std::make_unique<tTestLight>(true, 1000.0f));
        lights.push_back(owned.back().get());
    }
    const tSceneLight* out[tLightCombo::cMaxLights];
    const Math::tAabbf box(Math::tVec3f(0, 0, 0), Math::tVec3f(1, 1, 1));
    // Seven lights qualify and the seventh is dropped, leaving the first six in their order.
    ASSERT_EQ(fCollectLights(lights.data(), 7, &box, out), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(out[i], lights[i]);
    }
}
} // namespace
} // namespace Ekr::Gfx
