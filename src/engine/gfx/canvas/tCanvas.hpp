#pragma once

// Canvases: the 2-D layers the screen draws over the world. A canvas has a depth (a larger
// value lies further back), a colour, a position, and hidden and paused flags; a frame holds
// child canvases and ticks its tree each frame. Scripts hold canvases through script objects:
// a frame keeps each child as a script instance reference, so a canvas that a script made is
// owned by its script instance alone and freed once, by that instance. A canvas marked for
// removal leaves its frame at the frame's next tick instead of being ticked. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/canvas/tCanvasDrawTarget.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/script/tScriptInstanceRef.hpp"

#include <string>

namespace Ekr
{
namespace Gui
{
class tCanvasFrame;

// An event raised on the canvas tree (an invitation accepted, the controls changed): its id and
// the event as scripts receive it, a "LogicEvent" instance that the sender makes.
struct tCanvasEvent
{
    u32 mId = 0;
    tScriptObject mScriptEvent;
};

class tCanvas : public tRefCounter
{
public:
    tCanvas() = default;
    tCanvas(const tCanvas&) = delete;
    tCanvas& operator=(const tCanvas&) = delete;
    ~tCanvas() override = default;

    void fSetZPos(f32 depth) noexcept { mZPos = depth; }
    f32 fZPos() const noexcept { return mZPos; }
    void fSetRgba(const Math::tVec4f& rgba) noexcept { mRgba = rgba; }
    const Math::tVec4f& fRgba() const noexcept { return mRgba; }
    void fSetPosition(const Math::tVec3f& position) noexcept { mPosition = position; }
    const Math::tVec3f& fPosition() const noexcept { return mPosition; }
    void fSetInvisible(bool hidden) noexcept { mHidden = hidden ? 1 : 0; }
    bool fInvisible() const noexcept { return mHidden != 0; }
    void fSetPaused(bool paused) noexcept { mPaused = paused ? 1 : 0; }
    bool fPaused() const noexcept { return mPaused != 0; }

    // Advances the canvas (and a frame's tree) by a frame's time; a paused canvas stays still.
    virtual void fTick(f32 time);
    // The time this canvas has been advanced by.
    f32 fTickedTime() const noexcept { return mTickedTime; }
    // Adds the canvas's draw items to the target; a frame draws its visible children in order.
    // A hidden canvas is not asked.
    virtual void fDraw(tCanvasDrawTarget& target) const { (void)target; }

    // Offers the canvas an event; true when it handled it. A plain canvas handles none.
    virtual bool fHandleCanvasEvent(const tCanvasEvent& event) { return (void)event, false; }

    // Asks the canvas's frame to drop it at the frame's next tick.
    void fMarkForRemoval() noexcept { mRemove = 1; }
    bool fMarkedForRemoval() const noexcept { return mRemove != 0; }
    // The frame holding the canvas, or null.
    tCanvasFrame* fParent() const noexcept { return mParent; }

private:
    friend class tCanvasFrame;

    tCanvasFrame* mParent = nullptr;
    u8 mRemove = 0;
    f32 mZPos = 0.0f;
    Math::tVec4f mRgba{1.0f, 1.0f, 1.0f, 1.0f};
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    u32 mHidden = 0;
    u32 mPaused = 0;
    f32 mTickedTime = 0.0f;
};
using tCanvasPtr = tRefCounterPtr<tCanvas>;
// A child as a frame holds it: the script instance that owns the canvas, or the canvas counted
// natively when no script instance wraps it.
using tCanvasRef = tScriptInstanceRef<tCanvas>;

class tCanvasFrame : public tCanvas
{
public:
    tCanvasFrame() = default;
    ~tCanvasFrame() override;

    // Takes the child's canvas out of the frame it was in and appends it here; nothing for a
    // reference without a canvas or a canvas already in this frame.
    void fAddChild(const tCanvasRef& child);
    // A canvas no script instance wraps, counted by the frame.
    void fAddChild(tCanvas* child) { fAddChild(tCanvasRef(child)); }
    void fRemoveChild(const tCanvas* child);
    void fClearChildren() noexcept;
    u32 fChildCount() const noexcept { return mChildren.fCount(); }
    tCanvas* fChild(u32 index) const noexcept { return mChildren[index].fNative(); }

    // Drops the children marked for removal, then ticks the others.
    void fTick(f32 time) override;
    // Offers the event to the children in order until one handles it: a child a script holds
    // through its script method "HandleCanvasEvent" (none: not handled), with the event's script
    // form, whose result counts as a truth value; any other child natively.
    bool fHandleCanvasEvent(const tCanvasEvent& event) override;
    void fDraw(tCanvasDrawTarget& target) const override;

private:
    tGrowableArray<tCanvasRef> mChildren;
};
using tCanvasFramePtr = tRefCounterPtr<tCanvasFrame>;

// A text drawn in a font.
class tText : public tCanvas
{
public:
    void fSetFont(const tResourcePtr& font) { mFont = font; }
    const tResourcePtr& fFont() const noexcept { return mFont; }
    // Sets the text, wrapped at the width; the height it takes in pixels.
    f32 fSetText(const std::string& text, f32 wrapWidth);
    const std::string& fText() const noexcept { return mText; }

private:
    tResourcePtr mFont;
    std::string mText;
};
using tTextPtr = tRefCounterPtr<tText>;
} // namespace Gui
} // namespace Ekr
