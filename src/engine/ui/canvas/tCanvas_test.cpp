/*
 * Checks how canvases behave in a tree of frames, first from C++ and then through script. Most
 * cases build a small tree, drive the root with one tick, event or draw call, and read the effect
 * back from the children. Ownership runs through them all: a frame holds its children by
 * reference, so a test takes its own counted pointer to a canvas it reads after the frame may have
 * let it go. Recording subclasses turn event and draw traversal into plain lists to compare. The
 * script cases share a fixture that binds the canvas interface before each run.
 */
#include "engine/ui/canvas/tCanvas.hpp"

#include "engine/ui/canvas/tAsyncTexturedQuad.hpp"
#include "engine/ui/canvas/tText.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include <vector>

namespace Ekr::Gui
{
namespace
{
// Top, left, bottom, right.
std::array<f32, 4> fSides(const Math::tRect& r)
{
    return {r.mTop, r.mLeft, r.mBottom, r.mRight};
}
// What a frame with no children reports for both of its rectangles, also after its last child has
// left.
constexpr std::array<f32, 4> cNoRect{0.0f, 0.0f, 0.0f, 0.0f};

TEST(CanvasFrame, AChildMovesBetweenFramesAndKeepsItsPlaceOnce)
{
    tCanvasFramePtr first(new tCanvasFrame);
    tCanvasFrame second;
    tCanvasPtr child(new tCanvas);
    first->fAddChild(child.fGetRawPtr());
    // The repeated add is deliberate: a child already in the frame must not take a second entry.
    first->fAddChild(child.fGetRawPtr());
    EXPECT_EQ(first->fChildCount(), 1u);
    EXPECT_EQ(child->fParent(), first.fGetRawPtr());

    // Adding to another frame is a move. The old frame drops its entry and the parent pointer
    // follows, with no fRemoveChild by the caller.
    second.fAddChild(child.fGetRawPtr());
    EXPECT_EQ(first->fChildCount(), 0u);
    ASSERT_EQ(second.fChildCount(), 1u);
    EXPECT_EQ(second.fChild(0), child.fGetRawPtr());
    EXPECT_EQ(child->fParent(), &second);

    // A canvas whose frame's only reference moves it survives the move.
    first->fAddChild(new tCanvas);
    // The first frame owns the only reference here. The move has to take the new reference before
    // the old one is dropped, or the canvas would be destroyed halfway through it.
    tCanvas* const moved = first->fChild(0);
    second.fAddChild(moved);
    ASSERT_EQ(second.fChildCount(), 2u);
    EXPECT_EQ(moved->fParent(), &second);
    EXPECT_EQ(moved->fRefCount(), 1) << "counted once, by the frame that holds it";

    // A frame that ends lets its children go.
    tCanvasFramePtr third(new tCanvasFrame);
    third->fAddChild(child.fGetRawPtr());
    // This drops the only reference to the third frame, so its destructor runs and must clear the
    // child's parent pointer. The second frame is left with one entry because the child had
    // already moved out of it.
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
        // Recorded before the decision, so the list also shows the events this canvas saw and
        // passed on.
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
    // A plain canvas comes first to show that a child which does not handle the event does not end
    // the walk.
    root.fAddChild(new tCanvas);
    root.fAddChild(layer.fGetRawPtr());
    layer->fAddChild(inner.fGetRawPtr());
    root.fAddChild(after.fGetRawPtr());

    // The root passes 7 over the plain canvas and down through the layer to the inner listener,
    // which handles it. That result travels back up and keeps the root from going on to the last
    // child.
    EXPECT_TRUE(root.fHandleCanvasEvent({7, {}}));
    EXPECT_EQ(inner->mSeen, std::vector<u32>{7});
    EXPECT_TRUE(after->mSeen.empty()) << "handled before it";
    EXPECT_TRUE(root.fHandleCanvasEvent({8, {}}));
    EXPECT_FALSE(root.fHandleCanvasEvent({9, {}}));
    // Event 8 is refused by the inner listener and handled here, while 9 is refused by both. This
    // one therefore saw 8 and 9, but not 7.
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
    frame.fOnTick(0.5f);
    // Only marks the canvas. The frame takes it out during its next tick, so the child count stays
    // at 2 until then.
    marked->fDeleteSelf();
    EXPECT_EQ(frame.fChildCount(), 2u);

    // Index 0 holds the marked child. It is removed without being ticked and the last child takes
    // index 0, but the pass moves on and does not visit that index again. Both children thus keep
    // the 0.5 of the first tick.
    frame.fOnTick(0.25f);
    ASSERT_EQ(frame.fChildCount(), 1u);
    EXPECT_EQ(frame.fChild(0), kept.fGetRawPtr());
    EXPECT_EQ(marked->fParent(), nullptr);
    EXPECT_FLOAT_EQ(marked->fTickedTime(), 0.5f);
    // The last entry took the removed one's index and waits for the next pass.
    EXPECT_FLOAT_EQ(kept->fTickedTime(), 0.5f);
    frame.fOnTick(0.25f);
    EXPECT_FLOAT_EQ(kept->fTickedTime(), 0.75f);
}

// Adds one item whose sort value is its depth, unless it is invisible.
class tItemCanvas final : public tCanvas
{
public:
    void fAddToRenderList(tCanvasDrawTarget& target) const override
    {
        if (fInvisible())
        {
            return;
        }
        Gfx::tRenderRecord item;
        // The depth doubles as an identity: the list of sort values tells which canvases were
        // drawn and in what order.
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
        // Depth 1 goes into the root and depth 2 into the inner frame, which joins the root only
        // afterwards. With the last item added, the root's order is 1, the inner frame, 3.
        item->fSetZPos(depth);
        (depth == 1.0f ? root.fGetRawPtr() : inner)->fAddChild(item);
    }
    root->fAddChild(inner);
    inner->fAddChild(hidden);
    tCanvas* last = new tItemCanvas;
    last->fSetZPos(3.0f);
    root->fAddChild(last);
    tItems items;
    // The walk is depth first in child order, giving 1, 2, 3. The hidden canvas would have shown
    // up as a 9 after the 2.
    root->fAddToRenderList(items);
    EXPECT_EQ(items.mDepths, (std::vector<f32>{1.0f, 2.0f, 3.0f}));
    // A hidden frame hides its children.
    inner->fSetInvisible(true);
    items.mDepths.clear();
    root->fAddToRenderList(items);
    EXPECT_EQ(items.mDepths, (std::vector<f32>{1.0f, 3.0f}));
}

TEST(CanvasFrame, ItsRectanglesAreTheUnionOfItsChildren)
{
    tCanvasFrame frame;
    EXPECT_EQ(fSides(frame.fLocalRect()), cNoRect);
    EXPECT_EQ(fSides(frame.fWorldRect()), cNoRect);
    // The frame's offset of 5 and the child's of -5 cancel, so the child's world rectangle has the
    // same numbers as its local one. The rectangle is built from a corner and a size: left 20 plus
    // width 20 gives right 40, top 10 plus height 20 gives bottom 30.
    frame.fSetPosition(Math::tVec3f(5.0f, 5.0f, 0.0f));
    tCanvas* child = new tCanvas;
    // World rectangle (top 10, left 20, bottom 30, right 40).
    child->fSetLocalRect(Math::tRect(Math::tVec2f(20.0f, 10.0f), Math::tVec2f(20.0f, 20.0f)));
    frame.fAddChild(child);
    child->fSetPosition(Math::tVec3f(-5.0f, -5.0f, 0.0f));
    const std::array<f32, 4> expected{10.0f, 20.0f, 30.0f, 40.0f};
    EXPECT_EQ(fSides(child->fWorldRect()), expected);
    EXPECT_EQ(fSides(frame.fWorldRect()), expected);
    // A frame's local rectangle is in world coordinates too. Taken relative to the frame's
    // position of (5, 5) it would have been 5, 15, 25, 35.
    EXPECT_EQ(fSides(frame.fLocalRect()), expected);
    // Edges count as inside.
    EXPECT_TRUE(child->fContainsWorldPoint(Math::tVec2f(40.0f, 30.0f)));
    EXPECT_TRUE(child->fContainsWorldPoint(Math::tVec2f(20.0f, 10.0f)));
    EXPECT_FALSE(child->fContainsWorldPoint(Math::tVec2f(40.01f, 30.0f)));
    frame.fRemoveChild(child);
    EXPECT_EQ(fSides(frame.fWorldRect()), cNoRect);
}

TEST(CanvasFrame, AChildFollowsItsFramesTransformAndColour)
{
    tCanvasFrame frame;
    frame.fSetPosition(Math::tVec3f(100.0f, 50.0f, 2.0f));
    frame.fSetAngle(std::numbers::pi_v<f32> / 2.0f);
    frame.fSetScale(Math::tVec2f(2.0f, 2.0f));
    frame.fSetRgba(Math::tVec4f(0.5f, 1.0f, 1.0f, 0.5f));
    tCanvasPtr child(new tCanvas);
    child->fSetPosition(Math::tVec3f(10.0f, 0.0f, 1.0f));
    child->fSetAlpha(0.5f);
    frame.fAddChild(child.fGetRawPtr());
    // (10, 0) turned a quarter and doubled is (0, 20).
    EXPECT_NEAR(child->fWorldPosition().x, 100.0f, 1e-4f);
    EXPECT_NEAR(child->fWorldPosition().y, 70.0f, 1e-4f);
    EXPECT_EQ(child->fWorldPosition().z, 3.0f) << "depths add, unscaled";
    EXPECT_EQ(child->fWorld().mScale, Math::tVec2f(2.0f, 2.0f));
    // Colours multiply channel by channel, alpha included: 0.5 from the frame times 0.5 from the
    // child is 0.25.
    EXPECT_EQ(child->fWorld().mRgba, Math::tVec4f(0.5f, 1.0f, 1.0f, 0.25f));
    // The parent's later changes reach the child.
    frame.fSetAlpha(1.0f);
    EXPECT_EQ(child->fWorld().mRgba.w, 0.5f);
    frame.fSetAngle(0.0f);
    // Without the turn the child's offset stays on the x axis: 100 + 2 * 10 = 120.
    EXPECT_NEAR(child->fWorldPosition().x, 120.0f, 1e-4f);
    // The screen position adds up plain positions and leaves the frame's scale out: 100 + 10 =
    // 110, where the world position has 120.
    EXPECT_EQ(child->fCalculateScreenPosition(), Math::tVec3f(110.0f, 50.0f, 3.0f));
}

TEST(Canvas, SettersClampAddAndCentre)
{
    tCanvas canvas;
    struct tCase
    {
        f32 mIn, mOut;
    };
    // Values outside 0 to 1 go to the nearer end, and a NaN becomes fully opaque instead of
    // spreading into the colour.
    for (const tCase c : {tCase{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 1.0f}})
    {
        // Starts each case from a value that none of them expects, so a setter that did nothing
        // would be noticed.
        canvas.fSetAlpha(0.75f);
        canvas.fSetAlphaClamp(c.mIn);
        EXPECT_EQ(canvas.fAlpha(), c.mOut) << c.mIn;
    }
    // The scale starts at 1, so adding 0.5 gives 1.5, where multiplying would give 0.5.
    canvas.fAddScale(Math::tVec2f(0.5f, 0.5f));
    EXPECT_EQ(canvas.fScale(), Math::tVec2f(1.5f, 1.5f)) << "added, not multiplied";

    tCanvasFrame frame;
    tCanvas* child = new tCanvas;
    child->fSetLocalRect(Math::tRect(Math::tVec2f(10.0f, 20.0f), Math::tVec2f(30.0f, 40.0f)));
    frame.fAddChild(child);
    child->fSetZPos(4.0f);
    child->fCenterInParent();
    // The child is the frame's only one, so the rectangle to centre in is its own: 10 + 30 / 2 =
    // 25 and 20 + 40 / 2 = 40. The depth set before stays.
    EXPECT_EQ(child->fPosition(), Math::tVec3f(25.0f, 40.0f, 4.0f));
    frame.fSetInvisible(true);
    EXPECT_TRUE(child->fParentIsInvisible());
}

TEST(CanvasFrame, RemovingAChildMovesTheLastIntoItsPlace)
{
    tCanvasFrame frame;
    tCanvas* const a = new tCanvas;
    tCanvas* const b = new tCanvas;
    tCanvas* const c = new tCanvas;
    for (tCanvas* canvas : {a, b, c})
    {
        frame.fAddChild(canvas);
    }
    // Keeps the canvas alive past its removal, as the frame held the only other reference and its
    // parent is read below.
    tCanvasPtr keep(a);
    frame.fRemoveChild(a);
    ASSERT_EQ(frame.fChildCount(), 2u);
    // Removal does not keep the order: a, b, c becomes c, b. Since child order is also event and
    // drawing order, removing a child can change both.
    EXPECT_EQ(frame.fChild(0), c);
    EXPECT_EQ(frame.fChild(1), b);
    EXPECT_EQ(a->fParent(), nullptr);
    tCanvasFrame other;
    other.fRemoveChild(b); // not its child: nothing
    EXPECT_EQ(b->fParent(), &frame);
}

TEST(CanvasFrame, ADisabledOrDeafFrameTicksAndOffersNothing)
{
    tCanvasFrame frame;
    tCanvasPtr child(new tCanvas);
    frame.fAddChild(child.fGetRawPtr());
    frame.fSetDisabled(true);
    // A disabled frame stops the tick for its whole subtree. Further down, a disabled child is
    // passed over although its frame is running.
    frame.fOnTick(1.0f);
    EXPECT_EQ(child->fTickedTime(), 0.0f);
    frame.fSetDisabled(false);
    child->fSetDisabled(true);
    frame.fOnTick(1.0f);
    EXPECT_EQ(child->fTickedTime(), 0.0f);

    const tRefCounterPtr<tListener> listener(new tListener(1));
    frame.fAddChild(listener.fGetRawPtr());
    // The flag is tried on the frame first and on the listener next. Either one is enough to keep
    // the event away, so the listener records nothing.
    frame.fSetAcceptsCanvasEvents(false);
    EXPECT_FALSE(frame.fHandleCanvasEvent({1, {}}));
    frame.fSetAcceptsCanvasEvents(true);
    listener->fSetAcceptsCanvasEvents(false);
    EXPECT_FALSE(frame.fHandleCanvasEvent({1, {}}));
    EXPECT_TRUE(listener->mSeen.empty());
}

TEST(CanvasFrame, ShiftingThePivotKeepsTheChildrenInPlace)
{
    tCanvasFrame frame;
    tCanvas* child = new tCanvas;
    child->fSetLocalRect(Math::tRect(Math::tVec2f(0.0f, 0.0f), Math::tVec2f(40.0f, 20.0f)));
    frame.fAddChild(child);
    // The children's union is 40 by 20, so the pivot moves by (20, 10). The frame's position gains
    // that amount and each child's loses it, which leaves world positions unchanged.
    frame.fCenterPivot();
    EXPECT_EQ(frame.fPosition(), Math::tVec3f(20.0f, 10.0f, 0.0f));
    EXPECT_EQ(child->fPosition(), Math::tVec3f(-20.0f, -10.0f, 0.0f));
    EXPECT_EQ(child->fWorldPosition(), Math::tVec3f(0.0f, 0.0f, 0.0f));
}

class CanvasScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the export on the next line writes into its VM.
        tScriptTestVm::SetUp();
        tCanvasFrame::fExportScriptInterface(fVm());
    }
};

// Script-made canvases belong to their script instances; the frame holds them through those.
TEST_F(CanvasScript, AScriptMadeChildIsHeldThroughItsInstance)
{
    tCanvasFrame root;
    fVm().fRootTable().fSetInstance("root", &root);
    ASSERT_TRUE(fRun("local c = ::Gui.Canvas(); c.SetPosition(1.0, 2.0, 3.0); root.AddChild(c);"
                     "root.AddChild({}); ::count <- root.ChildCount;"));
    ASSERT_EQ(root.fChildCount(), 1u) << "a value that is no canvas is not added";
    EXPECT_EQ(fEval<s32>("count"), 1);
    // The script's local went out of scope with the chunk, so it is the frame's hold on the
    // instance that keeps this pointer valid.
    tCanvas* const child = root.fChild(0);
    // For a script-made child the frame keeps the script instance and adds no count to the canvas,
    // hence the count of 1 below.
    EXPECT_FALSE(root.fChildRef(0).fIsCounted());
    EXPECT_EQ(child->fRefCount(), 1) << "the instance's own count only";
    EXPECT_EQ(child->fPosition(), Math::tVec3f(1.0f, 2.0f, 3.0f));
    // A script class's own "OnTick" is what the frame calls.
    ASSERT_TRUE(fRun("class Ticker extends ::Gui.Canvas { ticks = 0; function OnTick(dt) { ticks += 1; } }"
                     "::ticker <- Ticker(); root.AddChild(::ticker);"));
    root.fOnTick(0.1f);
    EXPECT_EQ(fEval<s32>("::ticker.ticks"), 1);
    EXPECT_EQ(child->fTickedTime(), 0.1f) << "the bound OnTick of a plain canvas";
    root.fClearChildren();
    EXPECT_EQ(root.fChildCount(), 0u);
}

TEST_F(CanvasScript, ThinkCallbacksRunOnceInOrder)
{
    ASSERT_TRUE(fRun("::order <- []; ::frame <- ::Gui.CanvasFrame();"
                     "::frame.AddOnThinkCallback(function() { ::order.append(1); });"
                     "::frame.AddOnThinkCallback(function() { ::order.append(this == ::frame ? 2 : -2); });"));
    fRunCanvasThinkCallbacks();
    // The second pass must find nothing to run: a callback is dropped once it has been called, so
    // the list stays at two entries.
    fRunCanvasThinkCallbacks();
    EXPECT_EQ(fEval<s32>("::order.len()"), 2);
    // Packs both entries into one number: 1 then 2 gives 12. Had the second callback run with
    // another object as its "this", it would have appended -2 and the sum would be 8.
    EXPECT_EQ(fEval<s32>("::order[0] * 10 + ::order[1]"), 12);
    // The callbacks keep the frame's instance until they have run.
    ASSERT_TRUE(fRun("::frame.AddOnThinkCallback(function() { ::order.append(3); }); ::frame = null;"));
    fRunCanvasThinkCallbacks();
    EXPECT_EQ(fEval<s32>("::order.len()"), 3);
    // A native frame that ends before the pass takes its callbacks with it.
    {
        tCanvasFrame native;
        ASSERT_TRUE(fRun("::noted <- function() { ::order.append(4); }"));
        // The environment is the root table and not the frame, so nothing in the script holds the
        // native frame. Its destructor at the end of this block must withdraw the callback before
        // the next pass.
        native.fAddOnThinkCallback(fVm().fRootTable(), fVm().fRootTable().fGetSlot("noted"));
    }
    fRunCanvasThinkCallbacks();
    EXPECT_EQ(fEval<s32>("::order.len()"), 3);
}
// What scripts reach of the loading quads and of localised text: a null text bakes the empty text
// in every form, and the behaviours are constants the compiler knows.
TEST_F(CanvasScript, LoadingQuadsAndLocalisedBakesAreBound)
{
    tText::fExportScriptInterface(fVm());
    tTexturedQuad::fExportScriptInterface(fVm());
    tAsyncTexturedQuad::fExportScriptInterface(fVm());
    ASSERT_TRUE(fRun("local t = ::Gui.Text(); t.BakeLocString(null); t.BakeLocString(null, 1);"
                     "t.BakeBoxLocString(50.0, null); t.BakeBoxLocString(50.0, null, 2); ::width <- t.Width;"
                     "local q = ::Gui.AsyncTexturedQuad(); q.SetTexture(\"\"); ::loaded <- q.IsLoaded();"))
        << mLog.fText();
    EXPECT_EQ(fEval<f32>("::width"), 0.0f);
    EXPECT_FALSE(fEval<bool>("::loaded"));
    // Gives each constant a decimal digit of its own, so 12 stands for the values 0, 1 and 2 in
    // that order.
    EXPECT_EQ(fEval<s32>("TEXTUREDQUAD_ASYNCBEHAVIOR_NONE * 100 + TEXTUREDQUAD_ASYNCBEHAVIOR_SETRECTFROMTEXTURE * 10 +"
                         "TEXTUREDQUAD_ASYNCBEHAVIOR_SETRECTFROMTEXTURECENTERED"),
              12);
}
} // namespace
} // namespace Ekr::Gui
