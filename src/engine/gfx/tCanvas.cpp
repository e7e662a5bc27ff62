#include "engine/gfx/tCanvas.hpp"

namespace Ekr::Gui
{
void tCanvas::fTick(f32 time)
{
    if (mPaused == 0)
    {
        mTickedTime += time;
    }
}

void tCanvasFrame::fAddChild(tCanvas* child)
{
    if (child != nullptr)
    {
        mChildren.fPushBack(tCanvasPtr(child));
    }
}

void tCanvasFrame::fTick(f32 time)
{
    if (fPaused())
    {
        return;
    }
    tCanvas::fTick(time);
    // A child may change the tree while it ticks: walk a copy.
    const tGrowableArray<tCanvasPtr> children = mChildren;
    for (const tCanvasPtr& child : children)
    {
        child->fTick(time);
    }
}

f32 tText::fSetText(const std::string& text, f32 wrapWidth)
{
    static_cast<void>(wrapWidth);
    mText = text;
    // Without glyph metrics nothing is laid out yet: the text takes no height.
    return 0.0f;
}
} // namespace Ekr::Gui
