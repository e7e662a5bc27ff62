#include "engine/gfx/canvas/tCanvas.hpp"

#include <gtest/gtest.h>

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
} // namespace
} // namespace Ekr::Gui
