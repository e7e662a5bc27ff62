/*
 * Checks when a canvas rounds its position to whole pixels, when it hands its batch to a draw
 * target, and that a scissor once set stays marked as set. The drawing test puts the canvas in a
 * frame, asks the frame to fill a recording target and compares the records with the state just
 * set. Records pile up across calls, so that test empties the list before each phase whose result
 * depends on the count.
 */
#include "engine/ui/canvas/tRenderableCanvas.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Ekr::Gui
{
namespace
{
class tRecords final : public tCanvasDrawTarget
{
public:
    void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override { mItems.push_back(item); }
    std::vector<Gfx::tRenderRecord> mItems;
};

TEST(RenderableCanvas, SnapsToWholePixelsOnlyWhileNeitherTurnedNorScaled)
{
    tRenderableCanvas canvas;
    canvas.fSetPosition(Math::tVec3f(10.5f, 3.49f, 2.0f));
    // With no turn and unit scale, x and y go to the nearest whole pixel, 10.5 to 11 and 3.49 to
    // 3, while z passes through unrounded.
    EXPECT_EQ(canvas.fObjectToWorld().fTranslation(), Math::tVec3f(11.0f, 3.0f, 2.0f));
    EXPECT_EQ(canvas.mWorldMatrix, &canvas.fObjectToWorld());
    canvas.fSetAngle(0.01f);
    // Even a turn of 0.01 brings back the exact position, so the rounding must not have
    // overwritten the stored one.
    EXPECT_EQ(canvas.fObjectToWorld().fTranslation(), Math::tVec3f(10.5f, 3.49f, 2.0f));
    EXPECT_FLOAT_EQ(canvas.fObjectToWorld()(0, 1), -std::sin(0.01f));
    EXPECT_FLOAT_EQ(canvas.fObjectToWorld()(1, 0), std::sin(0.01f));
    canvas.fSetAngle(0.0f);
    canvas.fSetScale(Math::tVec2f(2.0f, 1.0f));
    EXPECT_EQ(canvas.fObjectToWorld().fTranslation(), Math::tVec3f(10.5f, 3.49f, 2.0f));
    EXPECT_EQ(canvas.fObjectToWorld()(0, 0), 2.0f);
}

TEST(RenderableCanvas, DrawsItsBatchUnlessHiddenOrClear)
{
    const tRefCounterPtr<Gfx::tMaterial> material(new Gfx::tMaterial());
    material->mRenderState = Gfx::tRenderState{Gfx::tRenderState::cDepthWrites, 0, 0, 0, 0};
    Gfx::tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    const tRefCounterPtr<Gfx::tRenderBatch> batch = Gfx::tRenderBatch::fCreate(desc);

    tCanvasFrame frame;
    tRenderableCanvas* canvas = new tRenderableCanvas;
    frame.fAddChild(canvas);
    tRecords records;
    frame.fAddToRenderList(records);
    EXPECT_TRUE(records.mItems.empty()) << "no batch";
    canvas->fAssignRenderBatch(batch.fGetRawPtr());
    canvas->fSetZPos(0.25f);
    frame.fAddToRenderList(records);
    ASSERT_EQ(records.mItems.size(), 1u);
    EXPECT_EQ(records.mItems[0].mBatch.fGetRawPtr(), batch.fGetRawPtr());
    // The canvas's z position becomes the record's sort distance.
    EXPECT_EQ(records.mItems[0].mSortDistance, 0.25f);

    records.mItems.clear();
    // The alpha is tiny but not zero, so the canvas has to drop out below a threshold rather than
    // at exactly 0.
    frame.fSetAlpha(0.000001f); // the world alpha reaches the render colour
    frame.fAddToRenderList(records);
    EXPECT_TRUE(records.mItems.empty());
    frame.fSetAlpha(0.5f);
    frame.fAddToRenderList(records);
    ASSERT_EQ(records.mItems.size(), 1u);
    // At half alpha the record carries the blended variant in place of the assigned batch, with
    // the alpha in the tint's w.
    EXPECT_EQ(records.mItems[0].mBatch.fGetRawPtr(), batch->fMakeBlendedVariant());
    EXPECT_EQ(records.mItems[0].fTint().w, 0.5f);

    records.mItems.clear();
    frame.fSetAlpha(1.0f);
    // Each pass sets just one of the two flags, disabled first and then invisible, so either alone
    // has to stop the drawing. The last pass leaves the canvas enabled, and only the invisible
    // flag needs resetting afterwards.
    for (const bool disabled : {true, false})
    {
        canvas->fSetDisabled(disabled);
        canvas->fSetInvisible(!disabled);
        frame.fAddToRenderList(records);
    }
    canvas->fSetInvisible(false);
    EXPECT_TRUE(records.mItems.empty());
    {
        // The variable is overridden only until this block closes; the same call after it must
        // draw again.
        const tScopedDevVar hidden("TrailerControls_RenderableCanvas_Show", "false");
        frame.fAddToRenderList(records);
    }
    EXPECT_TRUE(records.mItems.empty());
    frame.fAddToRenderList(records);
    EXPECT_EQ(records.mItems.size(), 1u);
}

TEST(RenderableCanvas, TheScissorMarkStaysSet)
{
    tRenderableCanvas canvas;
    EXPECT_FALSE(canvas.fScissorSet());
    EXPECT_EQ(canvas.fTextSettings()->mShadowDx, 2u);
    EXPECT_EQ(canvas.fTextSettings()->mShadowDy, 2u);
    EXPECT_FALSE(canvas.fDropShadow());
    canvas.fSetScissorRect(Math::tRect(Math::tVec2f(1.0f, 2.0f), Math::tVec2f(3.0f, 4.0f)));
    // An all-zero rectangle replaces the values but does not take the mark back.
    canvas.fSetScissorRect(Math::tRect());
    EXPECT_TRUE(canvas.fScissorSet());
    EXPECT_EQ(canvas.fScissorRect().mRight, 0.0f);
    EXPECT_EQ(canvas.fTextSettings()->mScissorRect[2], 0.0f);
}
} // namespace
} // namespace Ekr::Gui
