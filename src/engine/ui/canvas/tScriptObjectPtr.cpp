#include "engine/ui/canvas/tScriptObjectPtr.hpp"

namespace Ekr
{
tScriptObjectPtr::tScriptObjectPtr(const tResourcePtr& resource) : mResource(resource)
{
    if (mResource)
    {
        mResource->fLoadDefault(this);
    }
}

tScriptObjectPtr::~tScriptObjectPtr()
{
    fDetachScriptInstance(mElementInstance);
    mElementInstance.fRelease();
    if (!mLeaveCanvas && mCanvas.fNative() != nullptr)
    {
        mCanvas.fNative()->fDeleteSelf();
    }
    fReleaseResource();
    mCanvas.fRelease();
}

void tScriptObjectPtr::fAddToFrame(Gui::tCanvasFrame& frame)
{
    if (mCanvas.fNative() != nullptr)
    {
        frame.fAddChild(mCanvas);
    }
}
} // namespace Ekr
