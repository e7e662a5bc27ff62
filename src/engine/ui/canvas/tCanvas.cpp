/*
 * Keeps the tree of 2D canvases: local state set on a canvas, world state worked out from its
 * parent's, and frames that own children. Setters write the local state and call a change hook,
 * which a frame extends to reach its children, so transforms and colours pass downwards;
 * rectangles go the other way, a child asking its frame to refit its bounds. Frames hold counted
 * references while children hold a plain parent pointer, so adding and removing must change both.
 * Ticks and events walk down the tree, through script methods where a child has a script object.
 * Think callbacks wait in a separate list that is run in passes.
 */
#include "engine/ui/canvas/tCanvas.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/canvas/tLineList.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Ekr::Gui
{
// Canvas --------------------------------------------------------------------------------------

void tCanvas::fOnTick(f32 seconds)
{
    // A frame does not tick its disabled children, so their time stands still while they are
    // disabled.
    mTickedTime += seconds;
}

// Scales the point, then turns it, then moves it. With scale (2, 1), a quarter turn and position
// (10, 0), the point (3, 0) becomes (6, 0), then (0, 6), then (10, 6).
Math::tVec2f tCanvas::fToWorld(f32 x, f32 y) const noexcept
{
    const f32 s = std::sin(mWorld.mAngle);
    const f32 c = std::cos(mWorld.mAngle);
    return Math::tVec2f(mWorld.mScale.x * c * x - mWorld.mScale.y * s * y + mWorld.mPosition.x,
                        mWorld.mScale.x * s * x + mWorld.mScale.y * c * y + mWorld.mPosition.y);
}

void tCanvas::fUpdateWorldTransform(bool notifyParent)
{
    if (mParent == nullptr)
    {
        const Math::tRect rect = mWorld.mRect;
        mWorld = mLocal;
        mWorld.mRect = rect;
    }
    else
    {
        const tCanvasState& parent = mParent->mWorld;
        // Colours multiply by component, alpha included: a canvas of alpha 0.5 in a frame of alpha
        // 0.5 has world alpha 0.25.
        mWorld.mRgba = parent.mRgba.fComponentProduct(mLocal.mRgba);
        mWorld.mAngle = mLocal.mAngle + parent.mAngle;
        // Angles add and scales multiply by axis, so an uneven parent scale never shears a turned
        // child; one angle and two factors could not hold a shear.
        mWorld.mScale = parent.mScale.fComponentProduct(mLocal.mScale);
        const f32 s = std::sin(parent.mAngle);
        const f32 c = std::cos(parent.mAngle);
        const Math::tVec3f& l = mLocal.mPosition;
        // The same steps as fToWorld, taken with the parent's transform. Depth is only added, so
        // no scale affects it.
        mWorld.mPosition = Math::tVec3f(parent.mScale.x * c * l.x - parent.mScale.y * s * l.y + parent.mPosition.x,
                                        parent.mScale.x * s * l.x + parent.mScale.y * c * l.y + parent.mPosition.y,
                                        parent.mPosition.z + l.z);
    }
    // Comes last because the corners are carried over with the angle, scale and position just
    // written to mWorld.
    fUpdateWorldRect(notifyParent);
}

void tCanvas::fUpdateWorldColor()
{
    // Leaves transform and rectangle alone, since a colour change cannot move anything.
    mWorld.mRgba = mParent != nullptr ? mParent->mWorld.mRgba.fComponentProduct(mLocal.mRgba) : mLocal.mRgba;
}

// The world rectangle is the upright box around the transformed local one. A square from -1 to 1
// turned by 45 degrees gets a box from about -1.41 to 1.41.
void tCanvas::fUpdateWorldRect(bool notifyParent)
{
    const Math::tRect& r = mLocal.mRect;
    // All four corners are needed: a turn or a negative scale can make any of them the outermost.
    const Math::tVec2f corners[4] = {fToWorld(r.mLeft, r.mTop), fToWorld(r.mRight, r.mTop),
                                     fToWorld(r.mLeft, r.mBottom), fToWorld(r.mRight, r.mBottom)};
    Math::tRect world;
    world.mTop = world.mBottom = corners[0].y;
    world.mLeft = world.mRight = corners[0].x;
    for (const Math::tVec2f& corner : corners)
    {
        world.mTop = std::min(world.mTop, corner.y);
        world.mLeft = std::min(world.mLeft, corner.x);
        world.mBottom = std::max(world.mBottom, corner.y);
        world.mRight = std::max(world.mRight, corner.x);
    }
    mWorld.mRect = world;
    // The frame reads its children's world rectangles when it refits, so this one must be stored
    // first.
    if (notifyParent && mParent != nullptr)
    {
        mParent->fUpdateBounds();
    }
}

void tCanvas::fSetLocalRect(const Math::tRect& rect)
{
    mLocal.mRect = rect;
    // The transform is unchanged, so the rectangle alone is worked out again.
    fUpdateWorldRect(true);
}

void tCanvas::fSetRgba(const Math::tVec4f& rgba)
{
    mLocal.mRgba = rgba;
    fOnColorChanged();
}

void tCanvas::fSetRgb(const Math::tVec3f& rgb)
{
    fSetRgba(Math::tVec4f(rgb.x, rgb.y, rgb.z, mLocal.mRgba.w));
}

void tCanvas::fSetAlpha(f32 alpha)
{
    // An unchanged alpha saves the walk through the children that a frame's colour change causes.
    if (alpha != mLocal.mRgba.w)
    {
        mLocal.mRgba.w = alpha;
        fOnColorChanged();
    }
}

void tCanvas::fSetAlphaClamp(f32 alpha)
{
    // NaN is tested first because it has no order and a clamp could not place it; it becomes 1.
    // Otherwise 1.5 gives 1 and -0.2 gives 0.
    fSetAlpha(std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f));
}

// Like the other transform setters, writes the local value and leaves the world state to
// fOnTransformChanged, which a frame overrides to update its children too.
void tCanvas::fSetPosition(const Math::tVec3f& position)
{
    mLocal.mPosition = position;
    fOnTransformChanged();
}

void tCanvas::fSetXPos(f32 x)
{
    mLocal.mPosition.x = x;
    fOnTransformChanged();
}

void tCanvas::fSetYPos(f32 y)
{
    mLocal.mPosition.y = y;
    fOnTransformChanged();
}

void tCanvas::fSetZPos(f32 depth)
{
    mLocal.mPosition.z = depth;
    fOnTransformChanged();
}

void tCanvas::fSetAngle(f32 angle)
{
    mLocal.mAngle = angle;
    fOnTransformChanged();
}

void tCanvas::fSetScale(const Math::tVec2f& scale)
{
    mLocal.mScale = scale;
    fOnTransformChanged();
}

void tCanvas::fTranslate(const Math::tVec3f& delta)
{
    fSetPosition(mLocal.mPosition + delta);
}

void tCanvas::fRotate(f32 angle)
{
    fSetAngle(mLocal.mAngle + angle);
}

// The delta is added to the scale, not multiplied: 1 with a delta of 0.5 gives 1.5, and a delta of
// 0 changes nothing.
void tCanvas::fAddScale(const Math::tVec2f& delta)
{
    fSetScale(mLocal.mScale + delta);
}

void tCanvas::fCenterInParent()
{
    if (mParent == nullptr)
    {
        return;
    }
    const Math::tRect& r = mParent->mLocal.mRect;
    // The canvas's origin goes to the middle, whatever its own rectangle is: a parent from 10 to
    // 30 gives x = 20. Depth is kept.
    mLocal.mPosition.x = r.mLeft + (r.mRight - r.mLeft) * 0.5f;
    mLocal.mPosition.y = r.mTop + (r.mBottom - r.mTop) * 0.5f;
    fOnTransformChanged();
}

// Tests the upright world box, edges included, so a turned canvas also contains points in the
// box's corners outside its own shape.
bool tCanvas::fContainsWorldPoint(const Math::tVec2f& point) const noexcept
{
    const Math::tRect& r = mWorld.mRect;
    return r.mLeft <= point.x && point.x <= r.mRight && r.mTop <= point.y && point.y <= r.mBottom;
}

// Adds up local positions and ignores scale and angle. A child at x = 5 in a parent of scale 2
// adds 5 here, where the world position would add 10.
Math::tVec3f tCanvas::fCalculateScreenPosition() const noexcept
{
    Math::tVec3f sum = mLocal.mPosition;
    for (const tCanvas* canvas = mParent; canvas != nullptr; canvas = canvas->mParent)
    {
        sum += canvas->mLocal.mPosition;
    }
    return sum;
}

// The walk starts at this canvas, so its own flag counts as well as its ancestors'.
bool tCanvas::fParentIsInvisible() const noexcept
{
    for (const tCanvas* canvas = this; canvas != nullptr; canvas = canvas->mParent)
    {
        if (canvas->fInvisible())
        {
            return true;
        }
    }
    return false;
}

void tCanvas::fRemoveFromParent()
{
    if (mParent != nullptr)
    {
        // The frame may hold the only count: keep the canvas alive until the call returns.
        const tCanvasPtr keep(fRefCount() > 0 ? this : nullptr);
        mParent->fRemoveChild(this);
    }
}

// Think callbacks -----------------------------------------------------------------------------

namespace
{
// The holders waiting for the next think pass, in the order they began to wait, and those of
// the pass that runs now (a holder deleted meanwhile leaves a null).
std::vector<tCanvasThinkCallbacks*>& fWaitingHolders()
{
    // Never deleted, so a holder destroyed while the program shuts down still finds a valid list.
    static auto* waiting = new std::vector<tCanvasThinkCallbacks*>;
    return *waiting;
}
std::vector<tCanvasThinkCallbacks*>& fRunningHolders()
{
    static auto* running = new std::vector<tCanvasThinkCallbacks*>;
    return *running;
}
} // namespace

tCanvasThinkCallbacks::~tCanvasThinkCallbacks()
{
    // A holder leaves the waiting list for good, but in the running list it is only nulled:
    // erasing there would shift the entries under the index that fRunCanvasThinkCallbacks is
    // walking with.
    std::vector<tCanvasThinkCallbacks*>& waiting = fWaitingHolders();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    std::replace(fRunningHolders().begin(), fRunningHolders().end(), this,
                 static_cast<tCanvasThinkCallbacks*>(nullptr));
}

void tCanvasThinkCallbacks::fAdd(const tScriptFunction& callback)
{
    mCallbacks.fPushBack(callback);
    // The flag keeps a holder in the list once, however many callbacks it collects before the
    // pass.
    if (!mWaiting)
    {
        mWaiting = true;
        fWaitingHolders().push_back(this);
    }
}

void tCanvasThinkCallbacks::fRun()
{
    // A callback may add callbacks: those wait for the next pass.
    tGrowableArray<tScriptFunction> running;
    // The swap empties the member list, so each callback runs once. As the list being walked is a
    // local, the loop also survives a callback that deletes this holder.
    running.fSwap(mCallbacks);
    for (const tScriptFunction& callback : running)
    {
        // The environment, the frame's instance, is the only argument.
        if (!callback.fIsNull() && callback.fIsLive())
        {
            callback.fCall();
        }
    }
}

void fRunCanvasThinkCallbacks()
{
    std::vector<tCanvasThinkCallbacks*>& running = fRunningHolders();
    // The list is filled only while a pass runs, so entries in it mean this call came from inside
    // one.
    if (!running.empty())
    {
        return; // a callback ran the pass again: its holders wait for the next one
    }
    // The running list is empty here, so the swap also leaves the waiting list empty for holders
    // that queue up during the pass.
    running.swap(fWaitingHolders());
    for (tCanvasThinkCallbacks* holder : running)
    {
        // The flags of all holders are cleared before the first callback, so that an fAdd made by
        // any callback queues its holder again.
        holder->mWaiting = false;
    }
    // A callback may delete a holder of this pass, which then reads null here.
    for (size_t i = 0; i < running.size(); ++i)
    {
        if (tCanvasThinkCallbacks* holder = running[i])
        {
            holder->fRun();
        }
    }
    // Marks the pass as ended; with entries left over, every later call would return at the test
    // above.
    running.clear();
}

// Frame ---------------------------------------------------------------------------------------

namespace
{
tDevVarBool gCanvasFrameOutlines("Debug_UI_CanvasFrameOutlines", false);
} // namespace

tCanvasFrame::tCanvasFrame()
{
    // The switch is read only at construction, so changing it affects frames made afterwards. The
    // outline is an ordinary child: it counts in the child count and goes with fClearChildren.
    if (gCanvasFrameOutlines)
    {
        fAddChild(new tCanvasFrameOutline);
    }
}

tCanvasFrame::~tCanvasFrame()
{
    // Children may be referenced elsewhere and outlive the frame, so their parent pointers have to
    // be cleared before it is gone.
    fClearChildren();
}

void tCanvasFrame::fAddChild(const tCanvasRef& child)
{
    tCanvas* const canvas = child.fNative();
    // Adding a canvas again to the frame it is in does nothing, which keeps each child in the
    // array once.
    if (canvas == nullptr || canvas->mParent == this)
    {
        return;
    }
    // Keep the canvas alive while it moves: its old frame may hold the only reference.
    const tCanvasRef held = child;
    if (canvas->mParent != nullptr)
    {
        canvas->mParent->fRemoveChild(canvas);
    }
    // Set before the hooks below, because the child works out its world state from its parent's.
    canvas->mParent = this;
    // The array grows by half its capacity, at least one.
    mChildren.fPushBack(held);
    canvas->fOnParentTransformChanged();
    canvas->fOnParentColorChanged();
    // Follows the transform hook, so the bounds are taken from the child's rectangle in its new
    // place.
    fUpdateBounds();
}

void tCanvasFrame::fRemoveChild(const tCanvas* child)
{
    if (child == nullptr || child->mParent != this)
    {
        return;
    }
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (mChildren[i].fNative() == child)
        {
            // Only the link is cut: the canvas's world transform and colour are not worked out
            // again here and keep the values they had in this frame.
            mChildren[i].fNative()->mParent = nullptr;
            // The last entry takes the index; the order of the rest changes. The entry is let go
            // after the array is whole again, in case that deletes a tree that reaches here.
            const tCanvasRef released = mChildren[i];
            mChildren.fErase(i);
            // The canvas has left the array by now, so the new bounds no longer include it.
            fUpdateBounds();
            return;
        }
    }
}

// Takes the whole subtree apart, since each child clears its own children before it loses its
// parent. The frame's rectangle is not refitted here and changes with the next fUpdateBounds.
void tCanvasFrame::fClearChildren()
{
    tGrowableArray<tCanvasRef> children;
    // The children move to a local array first, so script called below finds the frame already
    // empty and cannot disturb the walk.
    children.fSwap(mChildren);
    for (const tCanvasRef& child : children)
    {
        tCanvas* const canvas = child.fNative();
        if (canvas == nullptr)
        {
            continue;
        }
        // A child with a script object is cleared through its script method, so that an override
        // written in script runs. If that object is no longer live the call is skipped, but the
        // parent pointer is still cleared.
        const tScriptObject& script = child.fScriptObject();
        if (script.fIsNull())
        {
            canvas->fClearChildren();
        }
        else if (script.fIsLive())
        {
            const tScriptFunction clear(script, "ClearChildren");
            if (!clear.fIsNull())
            {
                clear.fCall();
            }
        }
        canvas->mParent = nullptr;
    }
    children.fDeleteArray();
}

void tCanvasFrame::fAddToRenderList(tCanvasDrawTarget& list) const
{
    // Returning here hides the whole subtree, whatever the children's own flags say.
    if (fInvisible())
    {
        return;
    }
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        const tCanvas* child = mChildren[i].fNative();
        if (child != nullptr)
        {
            child->fAddToRenderList(list);
        }
    }
}

// Hands the same rectangle to the whole subtree as it is now. fAddChild does not pass it on, so a
// child added later has to be given it separately.
void tCanvasFrame::fSetScissorRect(const Math::tRect& rect)
{
    tCanvas::fSetScissorRect(rect);
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (tCanvas* child = mChildren[i].fNative())
        {
            child->fSetScissorRect(rect);
        }
    }
}

void tCanvasFrame::fChildrenParentTransformChanged()
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (tCanvas* child = mChildren[i].fNative())
        {
            child->fOnParentTransformChanged();
        }
    }
}

void tCanvasFrame::fChildrenParentColorChanged()
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (tCanvas* child = mChildren[i].fNative())
        {
            child->fOnParentColorChanged();
        }
    }
}

// The frame updates itself before its children, since they build on its world state; the three
// hooks below keep the same order.
void tCanvasFrame::fOnTransformChanged()
{
    tCanvas::fOnTransformChanged();
    fChildrenParentTransformChanged();
}

void tCanvasFrame::fOnColorChanged()
{
    tCanvas::fOnColorChanged();
    fChildrenParentColorChanged();
}

void tCanvasFrame::fOnParentTransformChanged()
{
    tCanvas::fOnParentTransformChanged();
    fChildrenParentTransformChanged();
}

void tCanvasFrame::fOnParentColorChanged()
{
    tCanvas::fOnParentColorChanged();
    fChildrenParentColorChanged();
}

// Sets the frame's rectangle to the smallest one around its children's world rectangles.
void tCanvasFrame::fUpdateBounds()
{
    // While the flag is set, the frame keeps the rectangle it has, whatever its children do.
    if (mIgnoreBoundsChange != 0)
    {
        return;
    }
    constexpr f32 cMax = std::numeric_limits<f32>::max();
    Math::tRect bounds;
    // The box starts inside out, so the first child replaces all four sides.
    bounds.mTop = bounds.mLeft = cMax;
    bounds.mBottom = bounds.mRight = -cMax;
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (const tCanvas* child = mChildren[i].fNative())
        {
            const Math::tRect& r = child->mWorld.mRect;
            bounds.mTop = std::min(bounds.mTop, r.mTop);
            bounds.mLeft = std::min(bounds.mLeft, r.mLeft);
            bounds.mBottom = std::max(bounds.mBottom, r.mBottom);
            bounds.mRight = std::max(bounds.mRight, r.mRight);
        }
    }
    // Still inside out means that no child was counted, and the frame gets a default rectangle.
    if (bounds.mBottom < bounds.mTop || bounds.mRight < bounds.mLeft)
    {
        bounds = Math::tRect();
    }
    mWorld.mRect = bounds;
    mLocal.mRect = bounds;
}

// Moves the frame by the delta and its children back by it. With delta (8, 4), a child at (20, 10)
// goes to (12, 6) and the frame from (0, 0) to (8, 4), so the child stays in place. That holds
// while the frame's own scale is 1 and its angle 0, as the children's move goes through both.
void tCanvasFrame::fShiftPivot(const Math::tVec2f& delta)
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (tCanvas* child = mChildren[i].fNative())
        {
            child->fTranslate(Math::tVec3f(-delta.x, -delta.y, 0.0f));
        }
    }
    fTranslate(Math::tVec3f(delta.x, delta.y, 0.0f));
}

void tCanvasFrame::fCenterPivot()
{
    const Math::tRect& r = mLocal.mRect;
    // Half the size alone is used, not where the rectangle begins: a frame 32 wide and 16 high
    // shifts by (16, 8).
    fShiftPivot(Math::tVec2f((r.mRight - r.mLeft) * 0.5f, (r.mBottom - r.mTop) * 0.5f));
}

void tCanvasFrame::fAddOnThinkCallback(const tScriptObject& instance, const tScriptObject& function)
{
    // The holder is made with the first callback, so a frame that never thinks carries only a null
    // pointer.
    if (!mThinkCallbacks)
    {
        mThinkCallbacks = std::make_unique<tCanvasThinkCallbacks>();
    }
    // Queues the function for one run in the next think pass; to be called again, a script has to
    // add it again.
    mThinkCallbacks->fAdd(tScriptFunction(instance.fVm(), instance.fGetObject(), function.fGetObject()));
}

void tCanvasFrame::fOnTick(f32 seconds)
{
    // A disabled frame stops ticks for its whole subtree, and children marked for deletion also
    // stay until it ticks again.
    if (fDisabled())
    {
        return;
    }
    tCanvas::fOnTick(seconds);
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        // The entry is copied: the child may change the tree while it ticks.
        const tCanvasRef child = mChildren[i];
        tCanvas* const canvas = child.fNative();
        if (canvas == nullptr)
        {
            continue;
        }
        // Tested before the disabled flag, so a disabled canvas can still be deleted. With
        // children A, B, C and B marked, C moves to index 1 while the loop goes on to 2, so C
        // misses this one tick.
        if (canvas->fPendingDelete())
        {
            // The entry moved into this index waits for the next pass.
            fRemoveChild(canvas);
            continue;
        }
        if (canvas->fDisabled())
        {
            continue;
        }
        // A child with a script object is ticked through its "OnTick" slot, so a script class can
        // override the native method; the exported base class supplies it otherwise.
        const tScriptObject& script = child.fScriptObject();
        if (script.fIsNull())
        {
            canvas->fOnTick(seconds);
        }
        else if (script.fIsLive())
        {
            const tScriptFunction tick(script, "OnTick");
            if (!tick.fIsNull())
            {
                tick.fCall(seconds);
            }
        }
    }
}

// Offers the event to the children in array order and stops at the first that handles it, so later
// siblings do not see it.
bool tCanvasFrame::fHandleCanvasEvent(const tCanvasEvent& event)
{
    // A frame that does not accept events also keeps them from everything below it.
    if (!fAcceptsCanvasEvents())
    {
        return false;
    }
    // A handler may change the tree: walk a copy.
    const tGrowableArray<tCanvasRef> children = mChildren;
    for (const tCanvasRef& child : children)
    {
        tCanvas* const canvas = child.fNative();
        if (canvas == nullptr || !canvas->fAcceptsCanvasEvents() || canvas->fDisabled())
        {
            continue;
        }
        const tScriptObject& script = child.fScriptObject();
        if (script.fIsNull())
        {
            if (canvas->fHandleCanvasEvent(event))
            {
                return true;
            }
            continue;
        }
        if (!script.fIsLive())
        {
            continue;
        }
        const tScriptFunction handler(script, "HandleCanvasEvent");
        tScriptObject result;
        // Script gets only the script event, not the native struct with its id. A missing handler
        // or a failed call counts as not handled, and the next child is asked.
        if (handler.fIsNull() || !handler.fEvaluate(result, event.mScriptEvent))
        {
            continue;
        }
        SQBool handled = SQFalse;
        // The result is judged by the script's own idea of truth: null, false and 0 mean not
        // handled. The pop takes the pushed value off again so the stack stays level.
        sq_pushobject(handler.fVm(), result.fGetObject());
        sq_tobool(handler.fVm(), -1, &handled);
        sq_pop(handler.fVm(), 1);
        if (handled != SQFalse)
        {
            return true;
        }
    }
    return false;
}

// Script interface ----------------------------------------------------------------------------

namespace
{
// The functions from here on adapt the native methods to script: they build vectors from loose
// numbers, or return values instead of references.
void fScriptSetRgb3(tCanvas& canvas, f32 r, f32 g, f32 b)
{
    canvas.fSetRgb(Math::tVec3f(r, g, b));
}
void fScriptSetRgba4(tCanvas& canvas, f32 r, f32 g, f32 b, f32 a)
{
    canvas.fSetRgba(Math::tVec4f(r, g, b, a));
}
void fScriptSetPosition3(tCanvas& canvas, f32 x, f32 y, f32 z)
{
    canvas.fSetPosition(Math::tVec3f(x, y, z));
}
void fScriptSetScale2(tCanvas& canvas, f32 x, f32 y)
{
    canvas.fSetScale(Math::tVec2f(x, y));
}
void fScriptTranslate3(tCanvas& canvas, f32 x, f32 y, f32 z)
{
    canvas.fTranslate(Math::tVec3f(x, y, z));
}
f32 fScriptXPos(tCanvas& canvas)
{
    return canvas.fPosition().x;
}
f32 fScriptYPos(tCanvas& canvas)
{
    return canvas.fPosition().y;
}
f32 fScriptWorldXPos(tCanvas& canvas)
{
    return canvas.fWorldPosition().x;
}
f32 fScriptWorldYPos(tCanvas& canvas)
{
    return canvas.fWorldPosition().y;
}
f32 fScriptWorldZPos(tCanvas& canvas)
{
    return canvas.fWorldPosition().z;
}
// Returns a copy, so script that changes the vector's fields does not move the canvas; it has to
// call a setter.
Math::tVec3f fScriptWorldPosition(tCanvas& canvas)
{
    return canvas.fWorldPosition();
}
Math::tVec3f fScriptPosition(tCanvas& canvas)
{
    return canvas.fPosition();
}
Math::tVec4f fScriptRgba(tCanvas& canvas)
{
    return canvas.fRgba();
}
Math::tVec2f fScriptScale(tCanvas& canvas)
{
    return canvas.fScale();
}
Math::tRect fScriptLocalRect(tCanvas& canvas)
{
    return canvas.fLocalRect();
}
Math::tRect fScriptWorldRect(tCanvas& canvas)
{
    return canvas.fWorldRect();
}
// Wraps a script event in the native struct. The id is read only from a live instance whose "Id"
// is an integer, and otherwise keeps its default. The 1 or 0 returned is what
// tCanvasFrame::fHandleCanvasEvent reads as true or false when it calls this through script.
s32 fScriptHandleCanvasEvent(tCanvas& canvas, const tScriptObject& event)
{
    tCanvasEvent canvasEvent;
    canvasEvent.mScriptEvent = event;
    if (event.fIsLive() && event.fGetObject()._type == OT_INSTANCE)
    {
        const tScriptObject id = event.fGetSlot("Id");
        if (id.fGetObject()._type == OT_INTEGER)
        {
            canvasEvent.mId = static_cast<u32>(id.fGetObject()._unVal.nInteger);
        }
    }
    return canvas.fHandleCanvasEvent(canvasEvent) ? 1 : 0;
}
void fScriptAddChild(tCanvasFrame& frame, const tScriptObject& child)
{
    frame.fAddChild(tCanvasRef(child));
}
void fScriptRemoveChild(tCanvasFrame& frame, const tScriptObject& child)
{
    // An object that holds no canvas gives null here, which fRemoveChild ignores.
    frame.fRemoveChild(tCanvasRef(child).fNative());
}
s32 fScriptChildCount(tCanvasFrame& frame)
{
    return static_cast<s32>(frame.fChildCount());
}

// "AddOnThinkCallback"(function): the calling instance becomes the callbacks' environment.
SQInteger fScriptAddOnThinkCallback(HSQUIRRELVM vm)
{
    // In a native Squirrel function, stack index 1 is the calling object and index 2 the first
    // argument.
    auto* frame = fScriptInstancePointer<tCanvasFrame>(vm, 1);
    if (frame == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    const tScriptObject instance(vm, SQInteger{1});
    const tScriptObject function(vm, SQInteger{2});
    frame->fAddOnThinkCallback(instance, function);
    // Tells the VM that no return value was pushed.
    return 0;
}
} // namespace

void tCanvas::fExportScriptInterface(tScriptVm& vm)
{
    using T = tCanvas;
    tScriptClass<T, tScriptCountedAlloc<T>> canvas(vm.fVm());
    // Overloads are told apart by their number of arguments: "SetRgb" takes one vector or three
    // numbers. "OnTick", "ClearChildren" and "HandleCanvasEvent" are also looked up by these names
    // in tCanvasFrame, so renaming one here means changing it there too. "Scale" is bound to
    // fAddScale and so adds to the scale.
    canvas.fFunc("DeleteSelf", &T::fDeleteSelf)
        .fFunc("HasParent", &T::fHasParent)
        .fProp("Parent", &T::fParent)
        .fProp("LocalRect", &fScriptLocalRect)
        .fProp("WorldRect", &fScriptWorldRect)
        .fProp("AcceptsCanvasEvents", &T::fAcceptsCanvasEvents, &T::fSetAcceptsCanvasEvents)
        .fFunc("GetRgb", &T::fRgb)
        .fFunc("GetRgba", &fScriptRgba)
        .fFunc("GetAlpha", &T::fAlpha)
        .fOverload("SetRgb", &T::fSetRgb, 1)
        .fOverload("SetRgb", &fScriptSetRgb3, 3)
        .fOverload("SetRgba", &T::fSetRgba, 1)
        .fOverload("SetRgba", &fScriptSetRgba4, 4)
        .fFunc("SetAlpha", &T::fSetAlpha)
        .fFunc("SetAlphaClamp", &T::fSetAlphaClamp)
        .fFunc("GetPosition", &fScriptPosition)
        .fFunc("GetXPos", &fScriptXPos)
        .fFunc("GetYPos", &fScriptYPos)
        .fFunc("GetZPos", &T::fZPos)
        .fOverload("SetPosition", &T::fSetPosition, 1)
        .fOverload("SetPosition", &fScriptSetPosition3, 3)
        .fFunc("SetXPos", &T::fSetXPos)
        .fFunc("SetYPos", &T::fSetYPos)
        .fFunc("SetZPos", &T::fSetZPos)
        .fFunc("GetWorldPosition", &fScriptWorldPosition)
        .fFunc("GetWorldXPos", &fScriptWorldXPos)
        .fFunc("GetWorldYPos", &fScriptWorldYPos)
        .fFunc("GetWorldZPos", &fScriptWorldZPos)
        .fFunc("ContainsWorldPoint", &T::fContainsWorldPoint)
        .fFunc("GetAngle", &T::fAngle)
        .fFunc("SetAngle", &T::fSetAngle)
        .fFunc("GetScale", &fScriptScale)
        .fOverload("SetScale", &T::fSetScale, 1)
        .fOverload("SetScale", &fScriptSetScale2, 2)
        .fFunc("SetUniformScale", &T::fSetUniformScale)
        .fOverload("Translate", &T::fTranslate, 1)
        .fOverload("Translate", &fScriptTranslate3, 3)
        .fFunc("Rotate", &T::fRotate)
        .fFunc("Scale", &T::fAddScale)
        .fFunc("CenterInParent", &T::fCenterInParent)
        .fProp("Disabled", &T::fDisabled, &T::fSetDisabled)
        .fProp("Invisible", &T::fInvisible, &T::fSetInvisible)
        .fFunc("ParentIsInvisible", &T::fParentIsInvisible)
        .fFunc("OnTick", &T::fOnTick)
        .fFunc("ClearChildren", &T::fClearChildren)
        .fFunc("SetScissorRect", &T::fSetScissorRect)
        .fFunc("HandleCanvasEvent", &fScriptHandleCanvasEvent)
        .fFunc("CalculateScreenPosition", &T::fCalculateScreenPosition)
        .fFunc("RemoveFromParent", &T::fRemoveFromParent);
    vm.fNamespace("Gui").fBind("Canvas", canvas);
}

void tCanvasFrame::fExportScriptInterface(tScriptVm& vm)
{
    using T = tCanvasFrame;
    // The canvas class must exist before a class can derive from it; it is exported here only if
    // that has not been done yet.
    if (!fScriptClassData<tCanvas>().fIsMade())
    {
        tCanvas::fExportScriptInterface(vm);
    }
    tScriptDerivedClass<T, tCanvas, tScriptCountedAlloc<T>> frame(vm.fVm());
    // Ticks and events need no entry of their own: the inherited ones call virtual methods and so
    // reach the frame's versions.
    frame.fFunc("AddChild", &fScriptAddChild)
        .fFunc("RemoveChild", &fScriptRemoveChild)
        .fFunc("ClearChildren", &T::fClearChildren)
        .fFunc("ShiftPivot", &T::fShiftPivot)
        .fFunc("CenterPivot", &T::fCenterPivot)
        .fSquirrelFunc("AddOnThinkCallback", &fScriptAddOnThinkCallback)
        .fProp("ChildCount", &fScriptChildCount)
        .fProp("IgnoreBoundsChange", &T::fIgnoreBoundsChange, &T::fSetIgnoreBoundsChange);
    vm.fNamespace("Gui").fBind("CanvasFrame", frame);
}
} // namespace Ekr::Gui
