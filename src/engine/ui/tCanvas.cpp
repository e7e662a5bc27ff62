/*
 * Keeps a frame's child list and its children's parent pointers in step: whichever way a child
 * leaves, its pointer is nulled before the list lets go of it.
 */
#include "engine/ui/tCanvas.hpp"

namespace Ekr::Gui
{
void tCanvas::fTick(f32)
{
    ++mTickCount;
}

tCanvasFrame::~tCanvasFrame()
{
    fDropAllChildren();
}

void tCanvasFrame::fAddChild(const tCanvasRef& child)
{
    tCanvas* const canvas = child.fNative();
    if (canvas == nullptr || canvas->mParent == this)
    {
        return;
    }
    if (canvas->mParent != nullptr)
    {
        // This must run before the new parent is set, because fRemoveChild nulls mParent.
        canvas->mParent->fRemoveChild(canvas);
    }
    canvas->mParent = this;
    mChildren.fPushBack(child);
}

void tCanvasFrame::fRemoveChild(const tCanvas* canvas)
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (mChildren[i].fNative() == canvas)
        {
            mChildren[i].fNative()->mParent = nullptr;
            mChildren.fEraseOrdered(i);
            return;
        }
    }
}

void tCanvasFrame::fDropAllChildren()
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        mChildren[i].fNative()->mParent = nullptr;
    }
    mChildren.fSetCount(0);
}

void tCanvasFrame::fTick(f32 frameTime)
{
    tCanvas::fTick(frameTime);
    u32 i = 0;
    while (i < mChildren.fCount())
    {
        tCanvas* const child = mChildren[i].fNative();
        if (child->fMarkedForRemoval())
        {
            child->mParent = nullptr;
            // The index stays put after an erase: with A, B, C and B marked, B goes at i = 1, C
            // moves to 1 and is ticked next.
            mChildren.fEraseOrdered(i);
            continue;
        }
        child->fTick(frameTime);
        ++i;
    }
}
} // namespace Ekr::Gui
