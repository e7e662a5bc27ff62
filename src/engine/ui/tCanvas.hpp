#pragma once

// The UI's canvases in least form: a canvas that a frame ticks and that can ask to leave its
// frame, and the frame that holds child canvases through script instance references (a child
// made by script is owned by its script instance). A canvas marked for removal leaves its
// frame at the frame's next tick instead of being ticked. Drawing is not done yet. Main
// thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptInstanceRef.hpp"

namespace Ekr::Gui
{
class tCanvasFrame;

class tCanvas : public tRefCounter
{
public:
    tCanvas() = default;
    tCanvas(const tCanvas&) = delete;
    tCanvas& operator=(const tCanvas&) = delete;
    ~tCanvas() override = default;

    virtual void fTick(f32 frameTime);

    // Asks the frame to drop the canvas at its next tick.
    void fMarkForRemoval() noexcept { mRemove = 1; }
    bool fMarkedForRemoval() const noexcept { return mRemove != 0; }
    tCanvasFrame* fParent() const noexcept { return mParent; }
    u32 fTickCount() const noexcept { return mTickCount; }

private:
    friend class tCanvasFrame;

    tCanvasFrame* mParent = nullptr;
    u8 mRemove = 0;
    u32 mTickCount = 0;
};

using tCanvasRef = tScriptInstanceRef<tCanvas>;

class tCanvasFrame : public tCanvas
{
public:
    ~tCanvasFrame() override;

    // Takes the child's canvas from the frame it was in and appends it here; nothing for a
    // reference without a canvas or a canvas already here.
    void fAddChild(const tCanvasRef& child);
    void fRemoveChild(const tCanvas* canvas);
    void fDropAllChildren();
    // Drops the children marked for removal and ticks the others.
    void fTick(f32 frameTime) override;

    u32 fChildCount() const noexcept { return mChildren.fCount(); }
    tCanvas* fChild(u32 index) const noexcept { return mChildren[index].fNative(); }

private:
    tGrowableArray<tCanvasRef> mChildren;
};
} // namespace Ekr::Gui
