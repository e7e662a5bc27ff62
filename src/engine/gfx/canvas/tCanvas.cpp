#include "engine/gfx/canvas/tCanvas.hpp"

#include "engine/script/tScriptFunction.hpp"

namespace Ekr::Gui
{
void tCanvas::fTick(f32 time)
{
    if (mPaused == 0)
    {
        mTickedTime += time;
    }
}

tCanvasFrame::~tCanvasFrame()
{
    fClearChildren();
}

void tCanvasFrame::fAddChild(const tCanvasRef& child)
{
    tCanvas* const canvas = child.fNative();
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
    canvas->mParent = this;
    mChildren.fPushBack(held);
}

void tCanvasFrame::fRemoveChild(const tCanvas* child)
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (mChildren[i].fNative() == child)
        {
            mChildren[i].fNative()->mParent = nullptr;
            mChildren.fEraseOrdered(i);
            return;
        }
    }
}

void tCanvasFrame::fClearChildren() noexcept
{
    for (const tCanvasRef& child : mChildren)
    {
        child.fNative()->mParent = nullptr;
    }
    mChildren.fSetCount(0);
}

void tCanvasFrame::fDraw(tCanvasDrawTarget& target) const
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        const tCanvas* child = mChildren[i].fNative();
        if (child != nullptr && !child->fInvisible())
        {
            child->fDraw(target);
        }
    }
}

void tCanvasFrame::fTick(f32 time)
{
    if (fPaused())
    {
        return;
    }
    tCanvas::fTick(time);
    u32 i = 0;
    while (i < mChildren.fCount())
    {
        if (mChildren[i].fNative()->fMarkedForRemoval())
        {
            mChildren[i].fNative()->mParent = nullptr;
            mChildren.fEraseOrdered(i);
            continue;
        }
        ++i;
    }
    // A child may change the tree while it ticks: walk a copy.
    const tGrowableArray<tCanvasRef> children = mChildren;
    for (const tCanvasRef& child : children)
    {
        child.fNative()->fTick(time);
    }
}

bool tCanvasFrame::fHandleCanvasEvent(const tCanvasEvent& event)
{
    // A handler may change the tree: walk a copy.
    const tGrowableArray<tCanvasRef> children = mChildren;
    for (const tCanvasRef& child : children)
    {
        if (child.fNative() == nullptr)
        {
            continue;
        }
        const tScriptObject& script = child.fScriptObject();
        if (script.fIsNull())
        {
            if (child.fNative()->fHandleCanvasEvent(event))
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
        if (handler.fIsNull() || !handler.fEvaluate(result, event.mScriptEvent))
        {
            continue;
        }
        SQBool handled = SQFalse;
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

f32 tText::fSetText(const std::string& text, f32 wrapWidth)
{
    static_cast<void>(wrapWidth);
    mText = text;
    // Without glyph metrics nothing is laid out yet: the text takes no height.
    return 0.0f;
}
} // namespace Ekr::Gui
