#pragma once

// The canvas tree: every piece of 2-D interface is a canvas, a node carrying a local rectangle,
// colour, position, scale and angle, from which it derives its world values through its parent.
// A frame holds ordered children and forwards ticks, drawing, scissor rectangles, colour and
// transform changes and canvas events down the tree; its rectangle is the union of its
// children's world rectangles. Scripts hold canvases through script objects: a frame keeps each
// child as a script instance reference, so a canvas that a script made is owned by its script
// instance, and one no script wraps is counted by the frames that hold it. A canvas marked for
// deletion leaves its frame at the frame's next tick instead of being ticked. World values are
// recomputed only through the change notices, which every setter calls. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/drawing/tCanvasDrawTarget.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptInstanceRef.hpp"

#include <memory>

namespace Ekr
{
class tScriptVm;

namespace Gui
{
// Canvases draw onto the renderer's targets.
using Gfx::tCanvasDrawTarget;

class tCanvasFrame;
class tCanvasThinkCallbacks;

// An event raised on the canvas tree (an invitation accepted, the controls changed): its id and
// the event as scripts receive it, a "LogicEvent" instance that the sender makes.
struct tCanvasEvent
{
    u32 mId = 0;
    tScriptObject mScriptEvent;
};

// A canvas's rectangle (top, left, bottom, right; y grows downwards), colour, position (z is a
// depth: added to the parent's, never rotated or scaled), scale and angle in radians.
struct tCanvasState
{
    Math::tRect mRect;
    Math::tVec4f mRgba{1.0f, 1.0f, 1.0f, 1.0f};
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Math::tVec2f mScale{1.0f, 1.0f};
    f32 mAngle = 0.0f;
};

class tCanvas : public tRefCounter
{
public:
    tCanvas() = default;
    tCanvas(const tCanvas&) = delete;
    tCanvas& operator=(const tCanvas&) = delete;
    ~tCanvas() override = default;

    // The tree's operations; a derived canvas that overrides one calls the base first.
    virtual void fClearChildren() {}
    // Advances the canvas by a frame's time.
    virtual void fOnTick(f32 seconds);
    // Adds the canvas's draw items to the list; a frame adds its children's in order.
    virtual void fAddToRenderList(tCanvasDrawTarget& list) const { (void)list; }
    virtual void fSetScissorRect(const Math::tRect& rect) { (void)rect; }
    // Offers the canvas an event; true when it handled it. A plain canvas handles none.
    virtual bool fHandleCanvasEvent(const tCanvasEvent& event) { return (void)event, false; }
    // The change notices: this canvas's own transform or colour changed, or its parent's.
    virtual void fOnTransformChanged() { fUpdateWorldTransform(true); }
    virtual void fOnColorChanged() { fUpdateWorldColor(); }
    virtual void fOnParentTransformChanged() { fUpdateWorldTransform(false); }
    virtual void fOnParentColorChanged() { fUpdateWorldColor(); }

    const tCanvasState& fLocal() const noexcept { return mLocal; }
    const tCanvasState& fWorld() const noexcept { return mWorld; }
    const Math::tRect& fLocalRect() const noexcept { return mLocal.mRect; }
    const Math::tRect& fWorldRect() const noexcept { return mWorld.mRect; }
    // Stores the local rectangle and maps it into the world, telling the parent.
    void fSetLocalRect(const Math::tRect& rect);

    const Math::tVec4f& fRgba() const noexcept { return mLocal.mRgba; }
    Math::tVec3f fRgb() const noexcept { return Math::tVec3f(mLocal.mRgba.x, mLocal.mRgba.y, mLocal.mRgba.z); }
    f32 fAlpha() const noexcept { return mLocal.mRgba.w; }
    void fSetRgba(const Math::tVec4f& rgba);
    void fSetRgb(const Math::tVec3f& rgb);
    // Nothing when the value is the current alpha.
    void fSetAlpha(f32 alpha);
    // The value clamped to 0..1 (a NaN gives 1), then as fSetAlpha.
    void fSetAlphaClamp(f32 alpha);

    const Math::tVec3f& fPosition() const noexcept { return mLocal.mPosition; }
    void fSetPosition(const Math::tVec3f& position);
    void fSetXPos(f32 x);
    void fSetYPos(f32 y);
    void fSetZPos(f32 depth);
    f32 fZPos() const noexcept { return mLocal.mPosition.z; }
    const Math::tVec3f& fWorldPosition() const noexcept { return mWorld.mPosition; }
    f32 fAngle() const noexcept { return mLocal.mAngle; }
    void fSetAngle(f32 angle);
    const Math::tVec2f& fScale() const noexcept { return mLocal.mScale; }
    void fSetScale(const Math::tVec2f& scale);
    void fSetUniformScale(f32 scale) { fSetScale(Math::tVec2f(scale, scale)); }
    void fTranslate(const Math::tVec3f& delta);
    void fRotate(f32 angle);
    // Adds to the scale (it does not multiply it).
    void fAddScale(const Math::tVec2f& delta);
    // The local position at the middle of the parent's local rectangle, depth kept; nothing
    // without a parent.
    void fCenterInParent();
    // The world rectangle holds the point, its edges included.
    bool fContainsWorldPoint(const Math::tVec2f& point) const noexcept;
    // The local positions of the canvas and its ancestors added up (scale and angle ignored).
    Math::tVec3f fCalculateScreenPosition() const noexcept;

    void fSetInvisible(bool hidden) noexcept { mInvisible = hidden ? 1 : 0; }
    bool fInvisible() const noexcept { return mInvisible != 0; }
    // This canvas or an ancestor is invisible.
    bool fParentIsInvisible() const noexcept;
    // A disabled canvas is not ticked and is offered no event.
    void fSetDisabled(bool disabled) noexcept { mDisabled = disabled ? 1 : 0; }
    bool fDisabled() const noexcept { return mDisabled != 0; }
    void fSetAcceptsCanvasEvents(bool accepts) noexcept { mAcceptsCanvasEvents = accepts ? 1 : 0; }
    bool fAcceptsCanvasEvents() const noexcept { return mAcceptsCanvasEvents != 0; }

    // Asks the canvas's frame to drop it at the frame's next tick.
    void fDeleteSelf() noexcept { mPendingDelete = 1; }
    bool fPendingDelete() const noexcept { return mPendingDelete != 0; }
    // The frame holding the canvas, or null.
    tCanvasFrame* fParent() const noexcept { return mParent; }
    bool fHasParent() const noexcept { return mParent != nullptr; }
    // Takes the canvas out of its frame; it is deleted only when no other holder remains.
    void fRemoveFromParent();

    // The time this canvas has been ticked by (a diagnostic of the tree walk).
    f32 fTickedTime() const noexcept { return mTickedTime; }

    // Script class "Canvas" of namespace "Gui".
    static void fExportScriptInterface(tScriptVm& vm);

protected:
    // World colour, angle, scale and position from the parent's world state, then the world
    // rectangle; the whole local state without a parent.
    void fUpdateWorldTransform(bool notifyParent);
    void fUpdateWorldColor();
    // The local rectangle's corners mapped through this canvas's world transform; with the flag
    // the parent's bounds follow.
    void fUpdateWorldRect(bool notifyParent);
    // The point mapped through this canvas's world scale, angle and position.
    Math::tVec2f fToWorld(f32 x, f32 y) const noexcept;

    tCanvasState mLocal;
    tCanvasState mWorld;

private:
    friend class tCanvasFrame;

    tCanvasFrame* mParent = nullptr;
    u8 mPendingDelete = 0;
    u8 mDisabled = 0;
    u8 mInvisible = 0;
    u8 mAcceptsCanvasEvents = 1;
    f32 mTickedTime = 0.0f;
};
using tCanvasPtr = tRefCounterPtr<tCanvas>;
// A child as a frame holds it: the script instance that owns the canvas, or the canvas counted
// natively when no script instance wraps it.
using tCanvasRef = tScriptInstanceRef<tCanvas>;

// A frame's think callbacks: script functions, each with the frame's script instance as its
// environment, run once at the next think pass and then let go. A holder with callbacks waits in
// one process-wide list, which the layer that runs the scene graph serves from its think pass
// through fRunCanvasThinkCallbacks; a holder that goes away first leaves the list.
// Runs every waiting holder's callbacks once, in the order the holders began to wait.
void fRunCanvasThinkCallbacks();

class tCanvasThinkCallbacks
{
public:
    tCanvasThinkCallbacks() = default;
    tCanvasThinkCallbacks(const tCanvasThinkCallbacks&) = delete;
    tCanvasThinkCallbacks& operator=(const tCanvasThinkCallbacks&) = delete;
    ~tCanvasThinkCallbacks();

    // Appends the call and joins the waiting list unless it is there.
    void fAdd(const tScriptFunction& callback);
    // Calls every callback whose closure is set, in the order added, then lets them all go.
    void fRun();
    u32 fCount() const noexcept { return mCallbacks.fCount(); }

private:
    friend void fRunCanvasThinkCallbacks();

    tGrowableArray<tScriptFunction> mCallbacks;
    bool mWaiting = false;
};

class tCanvasFrame : public tCanvas
{
public:
    // With the dev variable "Debug_UI_CanvasFrameOutlines" set, starts with an outline child.
    tCanvasFrame();
    ~tCanvasFrame() override;

    // Takes the child's canvas out of the frame it was in and appends it here; nothing for a
    // reference without a canvas or a canvas already in this frame.
    void fAddChild(const tCanvasRef& child);
    // A canvas no script instance wraps, counted by the frame.
    void fAddChild(tCanvas* child) { fAddChild(tCanvasRef(child)); }
    // Releases the child's entry and moves the last entry into its place; nothing for a canvas
    // that is not a child of this frame.
    void fRemoveChild(const tCanvas* child);
    // Clears every child's subtree, empties their parent links and releases the entries.
    void fClearChildren() override;
    u32 fChildCount() const noexcept { return mChildren.fCount(); }
    tCanvas* fChild(u32 index) const noexcept { return mChildren[index].fNative(); }
    const tCanvasRef& fChildRef(u32 index) const noexcept { return mChildren[index]; }

    // Drops the children marked for deletion, then ticks the enabled others: a script-held
    // child through its script method "OnTick", any other natively. Nothing when disabled.
    void fOnTick(f32 seconds) override;
    // Offers the event to the children in order until one handles it: a child a script holds
    // through its script method "HandleCanvasEvent" (none: not handled), with the event's script
    // form, whose result counts as a truth value; any other child natively.
    bool fHandleCanvasEvent(const tCanvasEvent& event) override;
    void fAddToRenderList(tCanvasDrawTarget& list) const override;
    void fSetScissorRect(const Math::tRect& rect) override;
    void fOnTransformChanged() override;
    void fOnColorChanged() override;
    void fOnParentTransformChanged() override;
    void fOnParentColorChanged() override;

    // The union of the children's world rectangles, in world coordinates, as both rectangles
    // (0s without children); nothing while bounds changes are ignored.
    void fUpdateBounds();
    void fSetIgnoreBoundsChange(s32 ignore) noexcept { mIgnoreBoundsChange = ignore; }
    s32 fIgnoreBoundsChange() const noexcept { return mIgnoreBoundsChange; }
    // Moves the children by (-dx, -dy) and the frame by (dx, dy).
    void fShiftPivot(const Math::tVec2f& delta);
    void fCenterPivot();
    // Calls the function, with the instance as its environment, once at the next think pass.
    void fAddOnThinkCallback(const tScriptObject& instance, const tScriptObject& function);

    // Script class "CanvasFrame" of namespace "Gui", derived from "Canvas".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    friend class tCanvas;

    void fChildrenParentTransformChanged();
    void fChildrenParentColorChanged();

    tGrowableArray<tCanvasRef> mChildren;
    std::unique_ptr<tCanvasThinkCallbacks> mThinkCallbacks;
    s32 mIgnoreBoundsChange = 0;
};
using tCanvasFramePtr = tRefCounterPtr<tCanvasFrame>;

} // namespace Gui
} // namespace Ekr
