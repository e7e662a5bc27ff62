#include "engine/gfx/canvas/tCanvas.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gui
{
namespace
{
TEST(CanvasFrame, AChildMovesBetweenFramesAndKeepsItsPlaceOnce)
{
    tCanvasFramePtr first(new tCanvasFrame);
    tCanvasFrame second;
    tCanvasPtr child(new tCanvas);
    first->fAddChild(child.fGetRawPtr());
    first->fAddChild(child.fGetRawPtr());
    EXPECT_EQ(first->fChildCount(), 1u);
    EXPECT_EQ(child->fParent(), first.fGetRawPtr());

    second.fAddChild(child.fGetRawPtr());
    EXPECT_EQ(first->fChildCount(), 0u);
    ASSERT_EQ(second.fChildCount(), 1u);
    EXPECT_EQ(second.fChild(0), child.fGetRawPtr());
    EXPECT_EQ(child->fParent(), &second);

    // A canvas whose frame's only reference moves it survives the move.
    first->fAddChild(new tCanvas);
    tCanvas* const moved = first->fChild(0);
    second.fAddChild(moved);
    ASSERT_EQ(second.fChildCount(), 2u);
    EXPECT_EQ(moved->fParent(), &second);

    // A frame that ends lets its children go.
    tCanvasFramePtr third(new tCanvasFrame);
    third->fAddChild(child.fGetRawPtr());
    third.fRelease();
    EXPECT_EQ(child->fParent(), nullptr);
    EXPECT_EQ(second.fChildCount(), 1u);
}

// A canvas that records the events offered to it and handles those of one id.
class tListener : public tCanvas
{
public:
    explicit tListener(u32 handledId) : mHandledId(handledId) {}
    bool fHandleCanvasEvent(const tCanvasEvent& event) override
    {
        mSeen.push_back(event.mId);
        return event.mId == mHandledId;
    }

    u32 mHandledId;
    std::vector<u32> mSeen;
};

// Events go down the tree in child order and stop at the first canvas that handles them.
TEST(CanvasFrame, AnEventStopsAtTheFirstChildThatHandlesIt)
{
    tCanvasFrame root;
    tCanvasFramePtr layer(new tCanvasFrame);
    const tRefCounterPtr<tListener> inner(new tListener(7));
    const tRefCounterPtr<tListener> after(new tListener(8));
    root.fAddChild(new tCanvas);
    root.fAddChild(layer.fGetRawPtr());
    layer->fAddChild(inner.fGetRawPtr());
    root.fAddChild(after.fGetRawPtr());

    EXPECT_TRUE(root.fHandleCanvasEvent({7, {}}));
    EXPECT_EQ(inner->mSeen, std::vector<u32>{7});
    EXPECT_TRUE(after->mSeen.empty()) << "handled before it";
    EXPECT_TRUE(root.fHandleCanvasEvent({8, {}}));
    EXPECT_FALSE(root.fHandleCanvasEvent({9, {}}));
    EXPECT_EQ(after->mSeen, (std::vector<u32>{8, 9}));
    EXPECT_FALSE(tCanvasFrame().fHandleCanvasEvent({7, {}})) << "no children";
}

TEST(CanvasFrame, AMarkedChildLeavesAtTheNextTickUnticked)
{
    tCanvasFrame frame;
    tCanvasPtr kept(new tCanvas);
    tCanvasPtr marked(new tCanvas);
    frame.fAddChild(marked.fGetRawPtr());
    frame.fAddChild(kept.fGetRawPtr());
    frame.fTick(0.5f);
    marked->fMarkForRemoval();
    EXPECT_EQ(frame.fChildCount(), 2u);

    frame.fTick(0.25f);
    ASSERT_EQ(frame.fChildCount(), 1u);
    EXPECT_EQ(frame.fChild(0), kept.fGetRawPtr());
    EXPECT_EQ(marked->fParent(), nullptr);
    EXPECT_FLOAT_EQ(marked->fTickedTime(), 0.5f);
    EXPECT_FLOAT_EQ(kept->fTickedTime(), 0.75f);
}

// Adds one item whose sort value is its depth.
class tItemCanvas final : public tCanvas
{
public:
    void fDraw(tCanvasDrawTarget& target) const override
    {
        Gfx::tRenderRecord item;
        item.mSortDistance = fZPos();
        target.fAddScreenSpaceItem(item);
    }
};

class tItems final : public tCanvasDrawTarget
{
public:
    void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override
    {
        mDepths.push_back(item.mSortDistance);
    }
    std::vector<f32> mDepths;
};

TEST(CanvasFrame, DrawingWalksTheVisibleTreeInOrder)
{
    tCanvasFramePtr root(new tCanvasFrame);
    tCanvasFrame* inner = new tCanvasFrame;
    tCanvas* hidden = new tItemCanvas;
    hidden->fSetZPos(9.0f);
    hidden->fSetInvisible(true);
    for (f32 depth : {1.0f, 2.0f})
    {
        tCanvas* item = new tItemCanvas;
        item->fSetZPos(depth);
        (depth == 1.0f ? root.fGetRawPtr() : inner)->fAddChild(item);
    }
    root->fAddChild(inner);
    inner->fAddChild(hidden);
    tCanvas* last = new tItemCanvas;
    last->fSetZPos(3.0f);
    root->fAddChild(last);
    tItems items;
    root->fDraw(items);
    EXPECT_EQ(items.mDepths, (std::vector<f32>{1.0f, 2.0f, 3.0f}));
    // A hidden frame hides its children.
    inner->fSetInvisible(true);
    items.mDepths.clear();
    root->fDraw(items);
    EXPECT_EQ(items.mDepths, (std::vector<f32>{1.0f, 3.0f}));
}
} // namespace
} // namespace Ekr::Gui
